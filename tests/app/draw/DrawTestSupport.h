/*
 * Gives each drawing test its own global state and a way to write binary input by hand. SetUp
 * resets the shared singletons, then installs hooks and scripted services that count or record
 * calls, and TearDown takes them out again. Bytes appends fields in call order and returns itself,
 * so a chain of calls spells out a record that WriteAll can put in a file under dir.
 */
#pragma once
// Shared fixture of the drawing layer tests: a fresh drawing layer and host,
// scripted message boxes and dialogs, an error trap that never ends the test
// program, a private folder for files, and no stored line/label settings.

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

class DrawTest : public ::testing::Test {
protected:
    // The resets come before the hooks and callbacks, so that they cannot undo them. A derived
    // class with its own SetUp must call this one.
    void SetUp() override
    {
        ResetDrawLayer();
        ResetDrawHost();
        modErrorTrap::ResetForTests();
        // The hooks capture this, so TearDown has to reset their owners before the test object
        // goes.
        modErrorTrap::SetEndProgramHook([this](int) { ++programEnds; });
        modErrorTrap::SetSaveJobHook([] {});
        std::error_code ec;
        // The error_code overload does not throw when the log cannot be removed.
        std::filesystem::remove(modErrorTrap::ErrorLogPath(), ec);
        msg = std::make_shared<ScriptedMsgBoxService>();
        msgScope = std::make_unique<ScopedMsgBoxService>(msg);
        dialogs = std::make_shared<ScriptedDialogService>();
        dialogScope = std::make_unique<ScopedDialogService>(dialogs);
        auto& s = SettingsStore::instance();
        for (const char* section : {"Map", "Colors", "Settings"})
            s.DeleteSection(Globals().AppTitle, QString::fromLatin1(section));
        DrawHost().setJobChanged = [this] { ++jobChanged; };
        DrawHost().updateDisplay = [this](int, bool) { ++repaints; };
    }
    void TearDown() override
    {
        // Scopes end in the reverse order of their creation, while msg and dialogs are still held
        // by the members.
        dialogScope.reset();
        msgScope.reset();
        ResetDrawHost();
        ResetDrawLayer();
        modErrorTrap::ResetForTests();
    }

    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, the same as one with no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The error log's text (what the trap wrote during this test).
    static std::string ErrorLog()
    {
        std::ifstream in(modErrorTrap::ErrorLogPath());
        // Gives an empty string when no log was written.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void SetMapSetting(const char* key, const QString& value)
    {
        // Writes to "Map", one of the sections SetUp clears, so the value does not reach the next
        // DrawTest.
        SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QString::fromLatin1(key), value);
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> msgScope;
    std::shared_ptr<ScriptedDialogService> dialogs;
    std::unique_ptr<ScopedDialogService> dialogScope;
    int jobChanged = 0;
    int repaints = 0;
    int programEnds = 0;
};

// Little-endian byte building for fixtures written by hand from the layouts.
struct Bytes {
    QByteArray b;
    template <class T>
    Bytes& put(T v)
    {
        char raw[sizeof(T)];
        // Copies the value as it lies in memory, so the bytes are little-endian on a little-endian
        // machine.
        std::memcpy(raw, &v, sizeof(T));
        b.append(raw, sizeof(T));
        return *this;
    }
    // Narrowed to 16 bits: 70000 would go in as 4464.
    Bytes& i16(int v) { return put(static_cast<std::int16_t>(v)); }
    Bytes& i32(std::int32_t v) { return put(v); }
    Bytes& f32(float v) { return put(v); }
    Bytes& f64(double v) { return put(v); }
    Bytes& text(const char* s, int width)  // blank-padded fixed text
    {
        QByteArray t(s);
        // Cutting first keeps the padding count from going negative: "ABCDE" at width 4 gives
        // "ABCD", "AB" gives "AB" and two blanks.
        t = t.left(width);
        t.append(QByteArray(width - t.size(), ' '));
        b.append(t);
        return *this;
    }
    Bytes& raw(const QByteArray& r)
    {
        b.append(r);
        return *this;
    }
    Bytes& zeros(int n)
    {
        b.append(QByteArray(n, '\0'));
        return *this;
    }
    // A 466-byte head: CoName, Key1, numRecs, Key2, 64-byte block, Filename,
    // Memo, at offsets 0, 36, 52, 54, 74, 138, 210.
    Bytes& head(const char* memo, int numRecs, const char* filename = "C:\\job\\x")
    {
        // The widths add up to 466 (36+16+2+20+64+72+256); changing one shifts every field after
        // it.
        text("Zorvane,Inc.", 36);
        text("", 16);
        i16(numRecs);
        text("", 20);
        zeros(64);
        text(filename, 72);
        text(memo, 256);
        return *this;
    }
};
