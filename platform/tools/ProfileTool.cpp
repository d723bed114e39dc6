#include "platform/tools/ProfileTool.h"

namespace {
ProfileTool::Factory& InstalledFactory()
{
    static ProfileTool::Factory factory;
    return factory;
}
}  // namespace

void ProfileTool::SetFactory(Factory factory) { InstalledFactory() = std::move(factory); }

std::unique_ptr<ProfileTool> ProfileTool::Create()
{
    const Factory& f = InstalledFactory();
    return f ? f() : nullptr;
}
