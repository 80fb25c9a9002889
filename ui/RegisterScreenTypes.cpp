/*
 * Builds the table that lets template data name interface classes and set their members.
 * RegisterScreenTypes does the work in one pass over the registry: it brings in the reward
 * screens, then adds each type with a chain of Field calls, each pairing a text key with a member
 * pointer. Two local helpers cover what a plain chain does not: Popup repeats the fields of a
 * shared base class, and IconField turns an icon's name into a sprite. UISkinProgress and
 * UIPerfectButton are not registered here but by RegisterShopTypes, so templates that use them
 * need that call as well.
 */
#include "ui/RegisterScreenTypes.h"

#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"
#include "ui/PopupBase.h"
#include "ui/RegisterRewardTypes.h"
#include "ui/ScreenRegistration.h"
#include "ui/UIBlurredBackdrop.h"
#include "ui/UIDebug.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIParticleBurst.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPopups.h"
#include "ui/UIPopupsOverlay.h"
#include "ui/UIProgress.h"
#include "ui/UIRateUs.h"
#include "ui/UIReviveScreen.h"
#include "ui/UISettings.h"
#include "ui/UISkinProgress.h"
#include "ui/UIStart.h"
#include "ui/UITransition.h"
#include "ui/UITutorial.h"

namespace {
// Registers one popup kind together with the two fields it inherits from PopupBase, then hands
// back the binder so the caller can chain the kind's own fields. TextIconPopup, for example, ends
// up with four keys: group and templateKey from here, popupText and sprite from its own chain. T
// has to derive from PopupBase, as the member pointers are the base's. A new kind registered with
// r.Component directly would have to bind both base fields itself.
template <class T>
eng::FieldBinder<T> Popup(eng::TypeRegistry& r, const char* name) {
    // The binder is kept in a variable because the base fields are added in a separate statement
    // and the caller still needs the binder afterwards.
    auto b = r.Component<T>(name);
    b.Field("group", &PopupBase::group).Field("templateKey", &PopupBase::templateKey);
    return b;
}

// Sprites named in data by the icon they show, as images are.
template <class T>
void IconField(eng::TypeRegistry& r, const char* name, eng::SpritePtr T::*member) {
    // The member is a sprite but the data holds text, so a setter stands in for a plain field. It
    // does the lookup when a value is applied to an object, not at registration, and replaces
    // whatever sprite the member held. `member` is captured by value because the lambda may run
    // after this function has returned. The text "panel" is a reserved word that gives the rounded
    // panel; other text, the empty string included, goes to IconFactory::Get unchanged, so an icon
    // called "panel" cannot be reached this way.
    eng::BindSetter<T, std::string>(r, name, [member](T& object, const std::string& icon) {
        object.*member = icon == "panel" ? eng::IconFactory::RoundedPanel() : eng::IconFactory::Get(icon);
    });
}
}  // namespace

// Keys belong to the type they are chained on, so the same key can serve several types:
// `levelText` appears on both UIStart and UIGame, and `headerText` on both UIFinish and UIFailed.
// To expose a new member, add a Field to its type's chain; a member without one cannot be set by
// name through these bindings.
void RegisterScreenTypes(eng::TypeRegistry& r) {
    RegisterRewardTypes(r);
    // The manager goes through r.Component, not RegisterScreen, so it does not get whatever the
    // screen helper adds for screens.
    r.Component<UIManager>("UIManager")
        .Field("mainCanvas", &UIManager::mainCanvas)
        .Field("mainCanvasRect", &UIManager::mainCanvasRect)
        .Field("modules", &UIManager::modules);

    // The four popup kinds go through Popup so that each takes the base fields too. TextPopup and
    // IconPopup have three keys in all, the other two have four.
    Popup<TextPopup>(r, "TextPopup").Field("popupText", &TextPopup::popupText);
    Popup<TextIconPopup>(r, "TextIconPopup")
        .Field("popupText", &TextIconPopup::popupText)
        .Field("sprite", &TextIconPopup::sprite);
    Popup<IconPopup>(r, "IconPopup").Field("sprite", &IconPopup::sprite);
    Popup<CountIconPopup>(r, "CountIconPopup")
        .Field("popupText", &CountIconPopup::popupText)
        .Field("sprite", &CountIconPopup::sprite);
    // Two different classes are called UIPopups. This one lives in namespace Core and holds
    // availablePopups, so its registered name carries the `Core.` prefix. The one further down is
    // the global class with the confetti and fever mode fields. Dropping the prefix would give
    // both the same name in the registry.
    RegisterScreen<Core::UIPopups>(r, "Core.UIPopups")
        .Field("availablePopups", &Core::UIPopups::availablePopups);

    // A plain component, not a screen, whose look and motion are left to data: one class can serve
    // bursts that differ in piece count, speed range, spread and icon without new code.
    r.Component<UIParticleBurst>("UIParticleBurst")
        .Field("count", &UIParticleBurst::count)
        .Field("lifetime", &UIParticleBurst::lifetime)
        .Field("pieceSize", &UIParticleBurst::pieceSize)
        .Field("minSpeed", &UIParticleBurst::minSpeed)
        .Field("maxSpeed", &UIParticleBurst::maxSpeed)
        .Field("spreadDegrees", &UIParticleBurst::spreadDegrees)
        .Field("gravity", &UIParticleBurst::gravity)
        .Field("maxSpin", &UIParticleBurst::maxSpin)
        .Field("icon", &UIParticleBurst::icon)
        .Field("colorful", &UIParticleBurst::colorful);
    RegisterScreen<UIPopups>(r, "UIPopups")
        .Field("coinsPickup", &UIPopups::coinsPickup)
        .Field("feverModePopup", &UIPopups::feverModePopup)
        .Field("feverModeGroup", &UIPopups::feverModeGroup)
        .Field("feverModeSlider", &UIPopups::feverModeSlider)
        .Field("confetti", &UIPopups::confetti)
        .Field("smiles", &UIPopups::smiles)
        .Field("scaleTransition", &UIPopups::scaleTransition)
        .Field("whiteFade", &UIPopups::whiteFade)
        .Field("popupButton", &UIPopups::popupButton);
    RegisterScreen<UITransition>(r, "UITransition")
        .Field("cameraBlackFade", &UITransition::cameraBlackFade)
        .Field("brandGroup", &UITransition::brandGroup)
        .Field("brandBackground", &UITransition::brandBackground)
        .Field("brandIcon", &UITransition::brandIcon)
        .Field("brandTitle", &UITransition::brandTitle);
    RegisterScreen<UIInput>(r, "UIInput")
        .Field("joystick", &UIInput::joystick)
        .Field("joystickCanvas", &UIInput::joystickCanvas);

    RegisterScreen<UIStart>(r, "UIStart")
        .Field("nameField", &UIStart::nameField)
        .Field("levelText", &UIStart::levelText)
        .Field("playButton", &UIStart::playButton)
        .Field("playControl", &UIStart::playControl)
        .Field("settingsButton", &UIStart::settingsButton)
        .Field("shopButton", &UIStart::shopButton);
    // A nested data type, registered as a record under its short name, ahead of UIGame, which has
    // the subStages field.
    r.Record<UIGame::SubstageSlot>("SubstageSlot")
        .Field("subStageFill", &UIGame::SubstageSlot::subStageFill)
        .Field("subStageMain", &UIGame::SubstageSlot::subStageMain);
    // Data has to use each key exactly as it is spelled here, `drawLenghtSlider` included. A key
    // and its member can be renamed separately, but templates follow the key.
    RegisterScreen<UIGame>(r, "UIGame")
        .Field("levelText", &UIGame::levelText)
        .Field("drawLenghtSlider", &UIGame::drawLenghtSlider)
        .Field("bullets", &UIGame::bullets)
        .Field("subStages", &UIGame::subStages)
        .Field("replay", &UIGame::replay)
        .Field("replayPoint", &UIGame::replayPoint)
        .Field("replaySkipButton", &UIGame::replaySkipButton)
        .Field("pauseButton", &UIGame::pauseButton);
    r.Component<UIBlurredBackdrop>("UIBlurredBackdrop")
        .Field("image", &UIBlurredBackdrop::image)
        .Field("downscale", &UIBlurredBackdrop::downscale)
        .Field("sigma", &UIBlurredBackdrop::sigma);
    RegisterScreen<UIHome>(r, "UIHome")
        .Field("textMeshPro", &UIHome::textMeshPro)
        .Field("buttons", &UIHome::buttons)
        .Field("resumeButton", &UIHome::resumeButton)
        .Field("homeButton", &UIHome::homeButton);
    RegisterScreen<UIFinish>(r, "UIFinish")
        .Field("skinProgress", &UIFinish::skinProgress)
        .Field("headerText", &UIFinish::headerText)
        .Field("headerImage", &UIFinish::headerImage)
        .Field("moneysPanel", &UIFinish::moneysPanel)
        .Field("killsText", &UIFinish::killsText)
        .Field("moneysText", &UIFinish::moneysText)
        .Field("killsGroup", &UIFinish::killsGroup)
        .Field("doneButton", &UIFinish::doneButton)
        .Field("doneButtonGroup", &UIFinish::doneButtonGroup)
        .Field("bonusMultiplierButton", &UIFinish::bonusMultiplierButton)
        .Field("bonusButtonText", &UIFinish::bonusButtonText)
        .Field("noThanksGroup", &UIFinish::noThanksGroup)
        .Field("noThanksText", &UIFinish::noThanksText)
        .Field("subHeaderText", &UIFinish::subHeaderText);
    RegisterScreen<UIFailed>(r, "UIFailed")
        .Field("buttonsGroup", &UIFailed::buttonsGroup)
        .Field("headerText", &UIFailed::headerText)
        .Field("buttons", &UIFailed::buttons)
        .Field("retryButton", &UIFailed::retryButton)
        .Field("skipButton", &UIFailed::skipButton);
    RegisterScreen<UIReviveScreen>(r, "UIReviveScreen")
        .Field("blackout", &UIReviveScreen::blackout)
        .Field("counterProgressLine", &UIReviveScreen::counterProgressLine)
        .Field("counterProgressCenter", &UIReviveScreen::counterProgressCenter)
        .Field("header", &UIReviveScreen::header)
        .Field("noThanks", &UIReviveScreen::noThanks)
        .Field("reviveButton", &UIReviveScreen::reviveButton);
    RegisterScreen<UISettings>(r, "UISettings")
        .Field("panel", &UISettings::panel)
        .Field("musicToggle", &UISettings::musicToggle)
        .Field("soundToggle", &UISettings::soundToggle)
        .Field("hapticToggle", &UISettings::hapticToggle)
        .Field("bloodToggle", &UISettings::bloodToggle)
        .Field("extraButton", &UISettings::extraButton)
        .Field("closeButton", &UISettings::closeButton)
        .Field("policyButton", &UISettings::policyButton)
        .Field("supportButton", &UISettings::supportButton)
        .Field("noticeLabel", &UISettings::noticeLabel);
    RegisterScreen<UIRateUs>(r, "UIRateUs")
        .Field("rateUsButton", &UIRateUs::rateUsButton)
        .Field("stars", &UIRateUs::stars)
        .Field("closeButton", &UIRateUs::closeButton);
    // `BlackAndWhiteGroup` starts with a capital, unlike the other keys of this screen, because it
    // copies the member's spelling.
    RegisterScreen<UIDebug>(r, "UIDebug")
        .Field("mainCamera", &UIDebug::mainCamera)
        .Field("mainListener", &UIDebug::mainListener)
        .Field("BlackAndWhiteGroup", &UIDebug::BlackAndWhiteGroup)
        .Field("grayscaleButton", &UIDebug::grayscaleButton);
    // The record's name and its first field differ only in the case of the first letter:
    // `ProgressPoint` is the type, `progressPoint` a member of it.
    r.Record<UIProgress::ProgressPoint>("ProgressPoint")
        .Field("progressPoint", &UIProgress::ProgressPoint::progressPoint)
        .Field("progressPointIcon", &UIProgress::ProgressPoint::progressPointIcon);
    RegisterScreen<UIProgress>(r, "UIProgress")
        .Field("points", &UIProgress::points)
        .Field("completeScale", &UIProgress::completeScale)
        .Field("currentPointFadeAnimation", &UIProgress::currentPointFadeAnimation)
        .Field("progressSlider", &UIProgress::progressSlider)
        .Field("progressText", &UIProgress::progressText);
    // These three members are sprites that data gives by icon name, so they go through IconField
    // instead of joining the chain above. The key is passed as text next to the member pointer, as
    // with Field, so both have to be changed together when a sprite is renamed.
    IconField<UIProgress>(r, "currentSprite", &UIProgress::currentSprite);
    IconField<UIProgress>(r, "completeSprite", &UIProgress::completeSprite);
    IconField<UIProgress>(r, "completeIcon", &UIProgress::completeIcon);

    // The overlay keeps its click, swipe, infinity and path cursors as separate fields, so a
    // template can wire up each on its own.
    RegisterScreen<UITutorial>(r, "UITutorial")
        .Field("hideOnClick", &UITutorial::hideOnClick)
        .Field("clickGroup", &UITutorial::clickGroup)
        .Field("cursorClick", &UITutorial::cursorClick)
        .Field("clickWaves", &UITutorial::clickWaves)
        .Field("cursorSwipe", &UITutorial::cursorSwipe)
        .Field("tutorTextSwipe", &UITutorial::tutorTextSwipe)
        .Field("swipeLine", &UITutorial::swipeLine)
        .Field("infinityGroup", &UITutorial::infinityGroup)
        .Field("infinityCursor", &UITutorial::infinityCursor)
        .Field("tutorialGroup", &UITutorial::tutorialGroup)
        .Field("tutorialText", &UITutorial::tutorialText)
        .Field("pathCursorCanvas", &UITutorial::pathCursorCanvas)
        .Field("pathCursor", &UITutorial::pathCursor)
        .Field("pathTrail", &UITutorial::pathTrail)
        .Field("infinityScale", &UITutorial::infinityScale);
}
