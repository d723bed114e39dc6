// The polygon manager's group commands: name rules, proposals, adding before
// "Deleted" and renaming in place.
#include "app/draw/modPolyMgr.h"

#include "tests/app/draw/DrawTestSupport.h"

using namespace modPolyMgr;

namespace {

// Drives the group commands against the global group list, which the setup fills with "User" and
// then "Deleted". AddGroup and RenameGroup answer with text: an empty string means there is no
// complaint, so the tests check the list, and for adding also the jobChanged count, besides the
// answer. The name rules are a plain function over a string and are tested without the fixture.
class PolyMgrGroups : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        for (const char* n : {"User", "Deleted"})
            gPolyGroups().Add(std::make_shared<PolyGroup>(QString::fromLatin1(n)), QString::fromLatin1(n));
    }
    QStringList Names() const
    {
        QStringList out;
        // Items are numbered from 1, so the loop runs up to and including Count().
        for (int i = 1; i <= gPolyGroups().Count(); ++i)
            out << gPolyGroups().Item(i)->Name;
        return out;
    }
};

TEST(PolyMgrNames, RulesInOrder)
{
    // Two names break more than one rule to pin the order: a digit followed by 40 letters is 41
    // characters long, yet the digit is reported, and of the two bad characters in "a.b&c" the
    // first is named.
    struct Case {
        QString name;
        QString refusal;
    } cases[] = {
        {QStringLiteral("Towers 2"), QString()},
        {QStringLiteral("O'Hare area"), QString()},
        {QStringLiteral("2 Towers"), QStringLiteral("The first character of the Group Name may not be a number.")},
        {QString(32, 'a'), QString()},
        {QString(33, 'a'), QStringLiteral("That name is too long.  32 characters maximum.")},
        {QStringLiteral("9") + QString(40, 'a'), QStringLiteral("The first character of the Group Name may not be a number.")},
        {QStringLiteral("a/b"), QStringLiteral("' / ' is an invalid charater in a Group Name")},
        {QStringLiteral("a.b&c"), QStringLiteral("' . ' is an invalid charater in a Group Name")},
        {QStringLiteral("what?"), QStringLiteral("' ? ' is an invalid charater in a Group Name")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupNameRefusal(c.name), c.refusal) << c.name.toStdString();
}

TEST_F(PolyMgrGroups, AddKeepsDeletedLastAndRefusesCaseTwins)
{
    EXPECT_EQ(ProposeGroupName(), QStringLiteral("Group 1"));
    // The blanks around the name are trimmed before it is stored, and the new group lands before
    // "Deleted" rather than at the end.
    EXPECT_EQ(AddGroup(QStringLiteral("  Group 1 ")), QString());
    EXPECT_EQ(ProposeGroupName(), QStringLiteral("Group 2"));
    EXPECT_EQ(Names(), (QStringList{"User", "Group 1", "Deleted"}));
    EXPECT_EQ(jobChanged, 1);
    struct Case {
        const char* answer;
        const char* message;
    } cases[] = {
        {"user", "That Group already exists."},
        {"DELETED", "That Group already exists."},
        {"", ""},
        {"1st", "The first character of the Group Name may not be a number."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddGroup(QString::fromLatin1(c.answer)), QString::fromLatin1(c.message)) << c.answer;
    EXPECT_EQ(Names(), (QStringList{"User", "Group 1", "Deleted"}));
    EXPECT_EQ(jobChanged, 1);
}

TEST_F(PolyMgrGroups, RenameInPlace)
{
    // A group's own name counts as taken, and the refusal quotes the stored spelling: "deleted" is
    // answered with "Deleted".
    EXPECT_EQ(RenameGroup(QStringLiteral("User"), QStringLiteral("User")), QStringLiteral("Group User already exists."));
    EXPECT_EQ(RenameGroup(QStringLiteral("User"), QStringLiteral("deleted")),
              QStringLiteral("Group Deleted already exists."));
    EXPECT_EQ(RenameGroup(QStringLiteral("User"), QStringLiteral("a|b")),
              QStringLiteral("' | ' is an invalid charater in a Group Name"));
    // Renaming a group that is not in the list gives an empty answer and adds nothing, or the next
    // rename to the same name would be refused.
    EXPECT_EQ(RenameGroup(QStringLiteral("Nope"), QStringLiteral("Mine")), QString());
    EXPECT_EQ(RenameGroup(QStringLiteral("User"), QStringLiteral("Mine")), QString());
    EXPECT_EQ(Names(), (QStringList{"Mine", "Deleted"}));
    EXPECT_TRUE(gPolyGroups().Contains(QStringLiteral("Mine")));
    EXPECT_FALSE(gPolyGroups().Contains(QStringLiteral("User")));
}

}  // namespace
