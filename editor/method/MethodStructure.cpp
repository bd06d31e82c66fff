// The method editor's structure: the creation of its children (the widget
// pools, the element-row list, the category, type and option lists, the
// sub-editors and the text edit), all hidden until a factor's rows or a
// popup show them, and the filling of its lists.
#include <iterator>

#include "editor/Scene.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/panels/PanelLists.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);

// A pooled widget's starting place and size (the row layout moves it).
struct PoolPlace {
    int32_t x, y, w, h;
};

// Where each popup list sits over the editor, its size, and the list it
// shows (its type or option list; the category list and the element rows
// are placed on their own).
struct ListPlace {
    QRKWTempListWindow<QRKWFrame> QRKWFactorMethodWnd::*list;
    int32_t x, y, w, h;
    bool option;
    uint8_t which;  // FactorTypeList or FactorOptionList
};

constexpr uint8_t T(FactorTypeList list) { return static_cast<uint8_t>(list); }
constexpr uint8_t O(FactorOptionList list) { return static_cast<uint8_t>(list); }

// The sixteen type and option lists, in the editor's order.
constexpr ListPlace kListPlaces[] = {
    {&QRKWFactorMethodWnd::DrawTypeList, 40, 30, 155, 280, false, T(FactorTypeList::kDraw)},
    {&QRKWFactorMethodWnd::ShapeTypeList, 40, 30, 155, 334, false, T(FactorTypeList::kShape)},
    {&QRKWFactorMethodWnd::ShapeAlphaTypeList, 40, 30, 155, 334, false, T(FactorTypeList::kShapeAlpha)},
    {&QRKWFactorMethodWnd::StepTypeList, 50, 281, 145, 199, true, O(FactorOptionList::kStepType)},
    {&QRKWFactorMethodWnd::GradientTypeList, 20, 30, 180, 496, false, T(FactorTypeList::kGradient)},
    {&QRKWFactorMethodWnd::PointModeList, 70, 0, 125, 91, true, O(FactorOptionList::kPointMode)},
    {&QRKWFactorMethodWnd::FillTypeList, 20, 30, 175, 496, false, T(FactorTypeList::kFill)},
    {&QRKWFactorMethodWnd::EffectTypeList, 40, 30, 155, 469, false, T(FactorTypeList::kEffect)},
    {&QRKWFactorMethodWnd::TextTypeList, 40, 30, 155, 388, false, T(FactorTypeList::kText)},
    {&QRKWFactorMethodWnd::BlendTypeList, 20, 30, 175, 496, false, T(FactorTypeList::kBlend)},
    {&QRKWFactorMethodWnd::SpecialTypeList, 30, 30, 165, 496, false, T(FactorTypeList::kSpecial)},
    {&QRKWFactorMethodWnd::ColorSpaceTypeList, 40, 30, 155, 388, false, T(FactorTypeList::kColorSpace)},
    {&QRKWFactorMethodWnd::ChannelTypeList, 20, 30, 175, 496, false, T(FactorTypeList::kChannel)},
    {&QRKWFactorMethodWnd::ColorModelList, 50, 55, 155, 91, true, O(FactorOptionList::kColorModel)},
    {&QRKWFactorMethodWnd::OperandModeList, 50, 55, 155, 91, true, O(FactorOptionList::kOperandMode)},
    {&QRKWFactorMethodWnd::ColorSpaceOpTypeList, 40, 30, 155, 199, false, T(FactorTypeList::kColorSpaceOp)},
};

// The pair fields' pick keys (A, S, D, F, G) and their tints.
constexpr int32_t kPairPickInputs[QRKWFactorMethodWnd::kEditWnd2Count] = {42, 43, 44, 45, 53};
constexpr uint32_t kPairTints[QRKWFactorMethodWnd::kEditWnd2Count] = {0xE0A8A8, 0xA8A8E0, 0xA8E0A8, 0xE0A8E0,
                                                                      0xA8E0E0};

// The numeric fields' and the colour editors' starting places.
constexpr PoolPlace kEditWnd1Places[QRKWFactorMethodWnd::kEditWnd1Count] = {
    {5, 0, 190, 23}, {5, 0, 190, 23}, {5, 0, 190, 23}, {5, 0, 190, 23}, {5, 0, 190, 23},
    {5, 0, 190, 23}, {5, 0, 190, 23}, {5, 0, 190, 23}, {5, 0, 170, 23}, {5, 0, 170, 23},
    {5, 0, 140, 23}, {5, 0, 190, 23}, {5, 0, 190, 23}};
constexpr PoolPlace kColorWndPlaces[QRKWFactorMethodWnd::kColorWndCount] = {
    {5, 0, 190, 123}, {5, 0, 190, 123}, {5, 0, 190, 123}, {5, 0, 190, 123}, {5, 0, 170, 123},
    {5, 0, 170, 123}, {0, 0, 200, 133}, {0, 0, 200, 108}, {0, 0, 190, 98}};
constexpr PoolPlace kHSVLWndPlaces[QRKWFactorMethodWnd::kHSVLWndCount] = {
    {5, 0, 190, 123}, {5, 0, 190, 123}, {5, 0, 170, 123}, {5, 0, 170, 123}, {0, 0, 200, 133}, {0, 0, 200, 108}};

template <class W>
bool CreateHidden(W& window, const PoolPlace& at, CQRKWndMgr* manager, IQRKWnd* parent) {
    return window.NewWindow(at.x, at.y, at.w, at.h, manager, parent, kQRKLinkChild, kCopy, 0, false, 128);
}

bool CreateFramedList(QRKWListWindow<QRKWFrame>& list, int32_t x, int32_t y, int32_t w, int32_t h,
                      CQRKWndMgr* manager, IQRKWnd* parent) {
    return list.CreateFramed(x, y, w, h, 5, 5, w - 10, h - 10, manager, parent, kQRKLinkChild, kCopy, kAlpha, 0, false,
                             128, 128);
}

}  // namespace

bool QRKWFactorMethodWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                    IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                                    bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    // A new cache holds no panel.
    m_panelKept = false;
    bool ok = true;
    // The colour editors 0..5 and the numeric fields, then the pair fields
    // with their pick keys and tints.
    for (int32_t i = 0; i < 6 && ok; ++i) ok = CreateHidden(ColorWndPool[i], kColorWndPlaces[i], manager, this);
    for (int32_t i = 0; i < kEditWnd1Count && ok; ++i)
        ok = CreateHidden(EditWnd1Pool[i], kEditWnd1Places[i], manager, this);
    for (int32_t i = 0; i < kEditWnd2Count && ok; ++i) {
        QRKWEditWnd2& pair = EditWnd2Pool[i];
        pair.PickInput = kPairPickInputs[i];
        pair.BackColor = kPairTints[i];
        ok = CreateHidden(pair, PoolPlace{5, 0, 190, 48}, manager, this);
    }
    ok = ok && CreateFramedList(RowList, 0, 0, 190, 199, manager, this);
    // The popup colour editors (6 with alpha, 7 and 8 without).
    for (int32_t i = 6; i < kColorWndCount && ok; ++i) {
        QRKWColorWnd& editor = ColorWndPool[i];
        if (i >= 7) editor.ShowAlpha = false;
        ok = CreateHidden(editor, kColorWndPlaces[i], manager, this);
    }
    for (int32_t i = 0; i < kHSVLWndCount && ok; ++i) {
        QRKWHSVLWnd& editor = HSVLWndPool[i];
        if (i == 5) editor.ShowAlpha = false;
        ok = CreateHidden(editor, kHSVLWndPlaces[i], manager, this);
    }
    ok = ok && CreateFramedList(CategoryList, 20, 5, 175, 469, manager, this);
    for (const ListPlace& at : kListPlaces) {
        if (!ok) break;
        ok = CreateFramedList(this->*at.list, at.x, at.y, at.w, at.h, manager, this);
    }
    ok = ok && CreateSubEditors(manager);
    ok = ok && TextEdit.CreateEdit(0, 1, 150, 23, manager, this, kQRKLinkChild, kCopy, false, false, false, nullptr,
                                   0x10101, false, 128, 100, false);
    if (!ok) {
        Close();
        return false;
    }
    QRKWDRFillInfo& background = TextEdit.GetBackground();
    background.colour = 0xFFFFFF;
    background.mode = kCopy;
    background.level = 128;
    background.Changes().Increment();
    return true;
}

bool QRKWFactorMethodWnd::Setup() {
    const QRKWPanelListStyle style = m_scene.PanelListStyle();
    ConfigurePanelList(CategoryList.GetList(), style, true, 1);
    for (const ListPlace& at : kListPlaces) ConfigurePanelList((this->*at.list).GetList(), style, true, 1);
    ConfigurePanelList(RowList.GetList(), style, true, 1);

    // The rows: the categories as plain texts, the type lists through the
    // vocabulary (colour mark and name), the option lists their texts.
    CategoryList.DeleteAllItems();
    for (uint32_t c = 0; c < kFactorCategoryCount; ++c)
        AddTextRow(CategoryList.GetList(), GetFactorCategory(c)->name, 0, 150, -1);
    for (const ListPlace& at : kListPlaces) {
        QRKWTempListWindow<QRKWFrame>& list = this->*at.list;
        list.DeleteAllItems();
        if (at.option) {
            const FactorOptionRows rows = GetFactorOptionRows(static_cast<FactorOptionList>(at.which));
            for (uint32_t r = 0; r < rows.count; ++r) AddTextRow(list.GetList(), rows.texts[r], 0, 150, -1);
        } else {
            const FactorTypeRows rows = GetFactorTypeRows(static_cast<FactorTypeList>(at.which));
            for (uint32_t r = 0; r < rows.count; ++r) AddTypeRow(list, rows.kinds[r]);
        }
    }
    ResetBitmapPenColors();
    // The path popup was set up before it was made (its fields are placed at
    // creation); the matrix popups' fields follow.
    ColorMatrixEditor.Setup();
    XYMatrixEditor.Setup();
    RAMatrixEditor.Setup();
    return true;
}
