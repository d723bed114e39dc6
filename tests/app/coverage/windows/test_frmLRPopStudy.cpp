#include "app/coverage/windows/frmLRPopStudy.h"

#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

TEST(frmLRPopStudy, RefusedEntriesAreNamedAndNothingIsWritten)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(box);
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    frmLRPopStudy w;
    EXPECT_FALSE(w.sta[1].tbxID->isEnabled());
    w.ckEnable2->setChecked(true);
    EXPECT_TRUE(w.sta[1].tbxID->isEnabled());
    auto& s = w.sta[0];
    s.tbxID->setText(QStringLiteral("KAAA"));
    s.tbxRadius->setText(QStringLiteral("abc"));
    s.tbxLat->setText(QStringLiteral("46.5"));
    s.tbxLon->setText(QStringLiteral("-121.5"));
    s.tbxAntHt->setText(QStringLiteral("600"));
    s.tbxERP->setText(QStringLiteral("6"));
    EXPECT_FALSE(w.RunStudy(report));
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_TRUE(box->asked()[0].text.contains(QStringLiteral("study radius"))) << box->asked()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(report));
}
