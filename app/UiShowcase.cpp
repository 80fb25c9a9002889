/*
 * Builds a sample screen out of UI objects in the world it is given. BuildUiShowcase makes the
 * root with its canvas and background, then calls one function per section, and each section hangs
 * its own objects under that root. The sections share only the world, the root and the two
 * colours; they lean on three small helpers for backgrounds, stretched text and icons. Sections
 * sit at hand-set offsets from the top, the centre or the bottom of the root, so resizing one
 * means checking its neighbours. The builders keep no pointers, and the caller gets back only the
 * canvas.
 */
#include "app/UiShowcase.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"

namespace app {

namespace {

using eng::Button;
using eng::Canvas;
using eng::CanvasGroup;
using eng::Color;
using eng::CreateUiObject;
using eng::Graphic;
using eng::GridLayoutGroup;
using eng::HorizontalLayoutGroup;
using eng::IconFactory;
using eng::Mask;
using eng::Outline;
using eng::RectMask2D;
using eng::RectTransform;
using eng::ScrollRect;
using eng::Shadow;
using eng::Slider;
using eng::Text;
using eng::TextAnchor;
using eng::Toggle;
using eng::UiImage;
using eng::World;

const Color kPanel{0.13f, 0.16f, 0.24f, 0.92f};
const Color kAccent{0.30f, 0.83f, 0.35f, 1.0f};

// Adds the image to an object that already exists, so the caller creates and places the rect
// first. The sliced type lets one rounded sprite serve for panels of very different sizes, from
// the 70 x 40 slider handle to the 1000 x 360 icon panel.
UiImage* Panel(RectTransform* rt, Color c) {
    auto* img = rt->gameObject().AddComponent<UiImage>();
    img->sprite = IconFactory::RoundedPanel();
    img->type = UiImage::Type::Sliced;
    img->color = c;
    return img;
}

// The text fills its parent, so the parent's rect decides where the words land and the alignment
// works inside it. The Text is returned so that callers can add effects or change its sizing
// afterwards.
Text* Label(World& w, RectTransform* parent, const std::string& text, float size, TextAnchor align) {
    RectTransform* rt = CreateUiObject(w, "Label", parent);
    rt->StretchToParent();
    auto* t = rt->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    return t;
}

// The name is both the object's name and the key the sprite is looked up by, so it has to be one
// the icon factory knows.
RectTransform* Icon(World& w, RectTransform* parent, const std::string& name, float size) {
    RectTransform* rt = CreateUiObject(w, name, parent);
    rt->sizeDelta = {size, size};
    auto* img = rt->gameObject().AddComponent<UiImage>();
    img->sprite = IconFactory::Get(name);
    img->preserveAspect = true;
    // Icons take no pointer hits, so a press on the picture of a button or toggle goes to the
    // control behind it.
    img->raycastTarget = false;
    return rt;
}

// Top bar: currency counters in a row.
void TopBar(World& w, RectTransform* root) {
    RectTransform* bar = CreateUiObject(w, "TopBar", root);
    // The anchors span the parent's top edge, so the width follows the parent: 40 units less than
    // it, 20 free on each side. The bar hangs 30 below the edge and is 130 high, so it ends at
    // 160, above the title that starts at 200.
    bar->anchorMin = {0, 1};
    bar->anchorMax = {1, 1};
    bar->pivot = {0.5f, 1};
    bar->sizeDelta = {-40, 130};
    bar->anchoredPosition = {0, -30};
    Panel(bar, kPanel);
    auto* row = bar->gameObject().AddComponent<HorizontalLayoutGroup>();
    row->padding = {30, 30, 15, 15};
    row->spacing = 16;
    row->childAlignment = TextAnchor::MiddleLeft;
    // Without forced expansion the icons and counters keep their own sizes and stay packed at the
    // left. They need 3 x (96 + 200) plus five gaps of 16 plus 60 of padding, 1028 units in all; a
    // wider counter or a fourth currency has to fit the bar.
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    for (const char* cur : {"coin", "gem", "key"}) {
        Icon(w, bar, cur, 96);
        RectTransform* count = CreateUiObject(w, "Count", bar);
        count->sizeDelta = {200, 90};
        auto* t = count->gameObject().AddComponent<Text>();
        // The comparison goes through std::string because cur is a plain char pointer, and == on
        // two pointers would compare addresses, not letters. The last case is the key, whose
        // markup colours the first 3 and leaves "/3" in the normal colour.
        t->text = cur == std::string("coin")  ? "1 250"
                  : cur == std::string("gem") ? "35"
                                              : "<color=#FFD23A>3</color>/3";
        t->fontSize = 56;
        t->alignment = TextAnchor::MiddleLeft;
    }
}

// The title with an outline-like shadow, and the play button with its icon and label.
void TitleAndPlayButton(World& w, RectTransform* root) {
    RectTransform* title = CreateUiObject(w, "Title", root);
    // The anchor and the pivot are both the top centre, so the title covers 200 to 340 units below
    // the top edge; the hint line starts at 370.
    title->SetFixed({0.5f, 1}, {1000, 140}, {0, -200}, {0.5f, 1});
    Text* titleText = Label(w, title, "LEVEL 12", 110, TextAnchor::MiddleCenter);
    auto* outline = titleText->gameObject().AddComponent<Outline>();
    outline->effectColor = {0.08f, 0.12f, 0.3f, 1.0f};
    outline->effectDistance = {4, 4};

    // Play button with icon and label.
    RectTransform* play = CreateUiObject(w, "PlayButton", root);
    play->SetFixed({0.5f, 0.5f}, {560, 170}, {0, 380});
    Panel(play, kAccent);
    play->gameObject().AddComponent<Button>();
    // The button is 560 wide, so its left edge is at -280 and this 110 wide icon covers -225 to
    // -115 from the centre.
    Icon(w, play, "play", 110)->anchoredPosition = {-170, 4};
    Text* playText = Label(w, play, "PLAY", 84, TextAnchor::MiddleCenter);
    // The label still has the button's full size; moving it 40 to the right centres the word in
    // the space the icon leaves.
    playText->rectTransform()->anchoredPosition = {40, 0};
    auto* playShadow = playText->gameObject().AddComponent<Shadow>();
    playShadow->effectColor = {0.05f, 0.35f, 0.1f, 0.9f};
    playShadow->effectDistance = {0, -6};
}

// Progress: radial and horizontal fills.
void Progress(World& w, RectTransform* root) {
    RectTransform* radial = CreateUiObject(w, "RadialTimer", root);
    radial->SetFixed({0.5f, 0.5f}, {180, 180}, {-330, 130});
    auto* ring = radial->gameObject().AddComponent<UiImage>();
    ring->sprite = IconFactory::Get("coin");
    // No fill method is set here, so the ring relies on the image's default being the radial one;
    // the bar below names its method.
    ring->type = UiImage::Type::Filled;
    ring->fillAmount = 0.65f;
    RectTransform* barBg = CreateUiObject(w, "XpBar", root);
    barBg->SetFixed({0.5f, 0.5f}, {560, 60}, {110, 130});
    Panel(barBg, {0, 0, 0, 0.45f});
    RectTransform* barFill = CreateUiObject(w, "Fill", barBg);
    // An 8 unit inset leaves a rim of the background visible: the fill's rect is 544 x 44. That
    // rect stays the same at any progress, and fillAmount alone decides how much is drawn, here
    // 0.4 x 544, about 218 units.
    barFill->StretchToParent(8, 8, 8, 8);
    auto* fill = barFill->gameObject().AddComponent<UiImage>();
    fill->color = {1.0f, 0.76f, 0.1f, 1};
    fill->type = UiImage::Type::Filled;
    fill->fillMethod = UiImage::FillMethod::Horizontal;
    fill->fillAmount = 0.4f;
}

// The volume slider and the settings toggles in a row.
void VolumeAndToggles(World& w, RectTransform* root) {
    RectTransform* sl = CreateUiObject(w, "Volume", root);
    sl->SetFixed({0.5f, 0.5f}, {700, 60}, {0, -20});
    auto* slider = sl->gameObject().AddComponent<Slider>();
    RectTransform* track = CreateUiObject(w, "Track", sl);
    // The track is inset by 15 above and below, so it is 30 high inside the slider's 60. The fill
    // and the handle are children of the track, which makes the track the length they move along.
    track->StretchToParent(0, 15, 0, 15);
    Panel(track, {0, 0, 0, 0.45f});
    RectTransform* sfill = CreateUiObject(w, "Fill", track);
    sfill->sizeDelta = {0, 0};
    Panel(sfill, kAccent);
    RectTransform* handle = CreateUiObject(w, "Handle", track);
    handle->sizeDelta = {70, 40};
    Panel(handle, Color::White());
    // The slider knows its parts only through these references, not by their object names, so a
    // part that is replaced must be assigned again.
    slider->fillRect = sfill;
    slider->handleRect = handle;
    slider->targetGraphic = handle->gameObject().GetComponent<Graphic>();
    slider->value = 0.7f;

    // Settings toggles in a row.
    RectTransform* toggles = CreateUiObject(w, "Toggles", root);
    toggles->SetFixed({0.5f, 0.5f}, {700, 150}, {0, -160});
    auto* trow = toggles->gameObject().AddComponent<HorizontalLayoutGroup>();
    trow->spacing = 40;
    trow->childAlignment = TextAnchor::MiddleCenter;
    trow->childForceExpandWidth = false;
    for (const char* name : {"sound_on", "music", "vibration"}) {
        RectTransform* t = CreateUiObject(w, name, toggles);
        t->sizeDelta = {150, 150};
        Panel(t, kPanel);
        auto* toggle = t->gameObject().AddComponent<Toggle>();
        // Two copies of the icon lie on top of each other. This faint one is not tied to the
        // toggle and stays; the full one made next is the toggle's graphic, so switching off
        // leaves the faint copy to be seen.
        Icon(w, t, name, 110)->gameObject().GetComponent<UiImage>()->color = {1, 1, 1,
                                                                              0.25f};  // the "off" look
        RectTransform* ic = Icon(w, t, name, 110);
        toggle->graphic = ic->gameObject().GetComponent<Graphic>();
        // The sound and music toggles start on and vibration starts off, so both looks are on
        // screen at once. The std::string again makes this a comparison of text.
        toggle->isOn = name != std::string("vibration");
    }
}

// Paged scroll view of three cards, clipped by a RectMask2D.
void Pages(World& w, RectTransform* root) {
    RectTransform* view = CreateUiObject(w, "Pages", root);
    view->SetFixed({0.5f, 0.5f}, {900, 250}, {0, -395});
    // The panel gives the view a graphic of its own, so a drag can also start in the gaps between
    // the cards.
    Panel(view, {0, 0, 0, 0.25f});
    view->gameObject().AddComponent<RectMask2D>();
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->snapToPages = true;
    RectTransform* content = CreateUiObject(w, "Content", view);
    // The content is pinned to the view's left edge and takes its full height. Its width is three
    // pages of 900, the width of the view.
    content->anchorMin = {0, 0};
    content->anchorMax = {0, 1};
    content->pivot = {0, 0.5f};
    content->sizeDelta = {2700, 0};
    auto* pages = content->gameObject().AddComponent<HorizontalLayoutGroup>();
    pages->childControlWidth = pages->childControlHeight = true;
    // Padding and spacing are chosen to fit the page snapping. The cards share 2700 - 40 - 80 =
    // 2580 units, 860 each, and start at 20, 920 and 1820, so each sits in the middle of its own
    // 900 unit page. Another card count or view width needs new numbers here and in the content's
    // width.
    pages->padding = {20, 20, 20, 20};
    pages->spacing = 40;
    const char* cards[] = {"WEAPONS", "WEAR", "CHARACTERS"};
    for (int i = 0; i < 3; ++i) {
        RectTransform* card = CreateUiObject(w, cards[i], content);
        // The blend weights are 0, 0.4 and 0.8, so the first card has the plain panel colour and
        // the others turn steadily pinker.
        Panel(card, Color::Lerp(kPanel, Color{0.8f, 0.3f, 0.5f, 1}, static_cast<float>(i) * 0.4f));
        Label(w, card, cards[i], 64, TextAnchor::MiddleCenter);
    }
    scroll->content = content;
}

// Every registered icon in a grid, inside a sliced panel that masks it.
void IconGrid(World& w, RectTransform* root) {
    RectTransform* grid = CreateUiObject(w, "Icons", root);
    grid->SetFixed({0.5f, 0}, {1000, 360}, {0, 60}, {0.5f, 0});
    Panel(grid, kPanel);
    // The mask takes its shape from the graphic on the same object, the rounded panel added just
    // above.
    grid->gameObject().AddComponent<Mask>();
    auto* gl = grid->gameObject().AddComponent<GridLayoutGroup>();
    // The grid lays the icons out in 90 unit cells, whatever size they were created with. Inside
    // the padding 960 x 320 units remain, which hold 9 columns and 3 rows at a step of 98, so 27
    // icons fit whole; with more, the mask cuts off what sticks out of the panel.
    gl->cellSize = {90, 90};
    gl->spacing = {8, 8};
    gl->padding = {20, 20, 20, 20};
    gl->childAlignment = TextAnchor::MiddleCenter;
    for (const std::string& n : IconFactory::Names()) Icon(w, grid, n, 100);
}

// A hint line in a faded group that lets touches through.
void Hint(World& w, RectTransform* root) {
    RectTransform* note = CreateUiObject(w, "Hint", root);
    note->SetFixed({0.5f, 1}, {960, 90}, {0, -370}, {0.5f, 1});
    // The group acts on everything below it, so the label needs no alpha or raycast setting of its
    // own.
    auto* group = note->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.6f;
    group->blocksRaycasts = false;
    Text* hint = Label(w, note, "Drag the cards, press PLAY. Überraschung — ünïcödé wraps fine.", 44,
                       TextAnchor::MiddleCenter);
    // With best fit the size is picked between 20 and 48 to suit the 960 x 90 box, so the 44
    // passed above is not the final word.
    hint->bestFit = true;
    hint->minSize = 20;
    hint->maxSize = 48;
}

}  // namespace

Canvas* BuildUiShowcase(World& w) {
    RectTransform* root = CreateUiObject(w, "Showcase", nullptr);
    auto* canvas = root->gameObject().AddComponent<Canvas>();
    canvas->screenMatchMode =
        Canvas::ScreenMatchMode::Expand;  // the portrait layout stays whole in any window

    // The background is created before the sections because later siblings draw over earlier ones;
    // made last, it would cover the screen.
    RectTransform* bg = CreateUiObject(w, "Background", root);
    bg->StretchToParent();
    bg->gameObject().AddComponent<UiImage>()->color = {0.35f, 0.62f, 0.92f, 1.0f};

    TopBar(w, root);
    TitleAndPlayButton(w, root);
    Progress(w, root);
    VolumeAndToggles(w, root);
    Pages(w, root);
    IconGrid(w, root);
    Hint(w, root);
    return canvas;
}

}  // namespace app
