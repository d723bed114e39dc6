/*
 * Holds the installed factory and the one shared tool in function-local statics, and makes that
 * tool when it is first asked for.
 */
#include "platform/tools/ProfileTool.h"

namespace {
ProfileTool::Factory& InstalledFactory()
{
    static ProfileTool::Factory factory;
    return factory;
}

std::unique_ptr<ProfileTool>& SharedTool()
{
    static std::unique_ptr<ProfileTool> tool;
    return tool;
}
}  // namespace

void ProfileTool::SetFactory(Factory factory)
{
    // Destroys the old factory's tool, which ends every pointer Shared() gave out; the next call
    // makes a new one.
    SharedTool().reset();
    InstalledFactory() = std::move(factory);
}

ProfileTool* ProfileTool::Shared()
{
    // A null result isn't remembered, so a factory installed later still takes effect.
    if (!SharedTool())
        SharedTool() = Create();
    return SharedTool().get();
}

std::unique_ptr<ProfileTool> ProfileTool::Create()
{
    const Factory& f = InstalledFactory();
    return f ? f() : nullptr;
}
