// The program's title picture, drawn in code: a night-blue field with a
// broadcast mast inside an orbit (the program's mark), the program name and,
// when given, its version. The splash and the About window show it.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace TitleArt {

// The picture at the given size; version "" leaves the version line out.
QPixmap TitlePicture(const QSize& size, const QString& title, const QString& version);

}  // namespace TitleArt
