// Shared set-up of the station-database builder tests: a private folder, the
// program's NADCON grids, and helpers that write hand-made input files.
#pragma once

#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class StationDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
            DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    }

    QString path(const QString& rel) const { return QDir(tmp.path()).filePath(rel); }
    std::string spath(const QString& rel) const { return path(rel).toStdString(); }

    void write(const QString& rel, const std::string& bytes) const
    {
        const QString p = path(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    QTemporaryDir tmp;
};

// Degrees of a whole-unit (1/14400 degree) database value.
inline double Deg(qint64 units) { return static_cast<double>(units) / 14400.0; }
