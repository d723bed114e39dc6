// The settings of a job's record set aside at its open: an FM job's class
// and international class, which the job control panel must be able to show.
#include "JobsFixture.h"

#include "app/jobs/JobRecordSettings.h"

// Each line the set-aside gives, and the classes the job then holds; the
// international class follows the class the job opens with. A TV job's
// record has the class columns too, but no class.
TEST_F(JobsTest, AnFMClassThePanelCannotShowIsSetAsideByNameAndItsIntlClassFollows)
{
    struct Case {
        int mode;
        QVariant cls, intl;
        QStringList lines;
        const char *heldClass, *heldIntl;
    };
    const Case cases[] = {
        {ModeFM, QStringLiteral(" C3"), QStringLiteral("B1"), {}, " C3", "B1"},
        {ModeFM, QStringLiteral("DB"), QString(), {}, "DB", ""},
        {ModeFM, QStringLiteral("abc"), QStringLiteral("A"),
         {QStringLiteral("information.TClass: 'abc' is no FM class; the job opens as class A.")}, "A", "A"},
        {ModeFM, QStringLiteral("C3"), QStringLiteral("zz"),
         {QStringLiteral("information.TIClass: 'zz' is no international class; the job opens with the "
                         "international class of class C3, 'B1'.")},
         "C3", "B1"},
        {ModeFM, QVariant(), 7,
         {QStringLiteral("information.TClass: the field is empty; the job opens as class A."),
          QStringLiteral("information.TIClass: '7' is no international class; the job opens with the international "
                         "class of class A, 'A'.")},
         "A", "A"},
        {ModeTV, QStringLiteral("abc"), QStringLiteral("zz"), {}, "abc", "zz"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("classes%1.tdb").arg(n++));
        {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            d.Exec("CREATE TABLE information (TChan int, TLat float, TLon float, TClass char(2), TIClass char(2), "
                   "OffSetN float, OffSetW float, ScanRange int)");
            d.Execute(QStringLiteral("INSERT INTO information VALUES (250, 40, 100, ?1, ?2, 0, 0, 350)"), c.cls, c.intl);
        }
        SCOPED_TRACE(c.cls.toString().toStdString() + " " + c.intl.toString().toStdString());
        EXPECT_EQ(SetAsideBadSettings(file, c.mode), c.lines);
        db::Database d(file, db::OpenMode::ReadOnly);
        auto st = d.Prepare(QStringLiteral("SELECT TClass, TIClass FROM information"));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), QLatin1String(c.heldClass));
        EXPECT_EQ(st.GetText(1), QLatin1String(c.heldIntl));
    }
}
