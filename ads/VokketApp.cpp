#include "ads/VokketApp.h"

#include "ads/ADSettings.h"
#include "ads/VokketConfig.h"
#include "ads/VokketKit.h"
#include "core/Loading.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace Core::Advertisement {

void VokketApp::init(std::shared_ptr<const ADSettings> settings) {
    const eng::Engine* e = eng::Engine::TryCurrent();
    init(std::move(settings), e && e->options().simulatedClock);
}

void VokketApp::init(std::shared_ptr<const ADSettings> settings, bool headless) {
    VokketConfig config;
    if (settings) {
        config.appKey = settings->appKey;
    } else {
        eng::log::Warning(
            "Vokket kit: no advertising settings; it starts without an application key and "
            "with default placements");
    }
    VokketKit::Shared().Init(config, std::move(settings), headless);
    // The start scene's loading bar waits on the kit's consent answer and its support control opens the
    // kit's support page.
    Loading::kitConsentSettled = [] { return VokketKit::Shared().IsConsentSettled(); };
    Loading::kitOpenSupport = [](const std::string& argument) { VokketKit::Shared().ShowSupport(argument); };
}

}  // namespace Core::Advertisement
