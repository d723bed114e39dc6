#pragma once
// The system's words for an error number as the program gives them: the C library's, in the
// user's language, so on a German desktop "No space left on device" is said in German and a
// test run under that locale expects the German.

#include <QString>

#include <cerrno>
#include <cstring>

inline QString SystemWords(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
