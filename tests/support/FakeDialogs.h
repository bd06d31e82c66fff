#pragma once
// Modal template dialogs run in memory, for tests and the acceptance driver.
//
// FakeDialog holds the controls of one running dialog (texts, checks, list
// entries and selections, the focused control) as plain values made from the
// template, and does what a user does to them: types into a field, ticks a
// box, chooses a list entry (the handler hears of it) and presses a button.
//
// FakeDialogRunner answers each RunModal with the next queued script, a
// function that works the dialog as the user would; a dialog still open when
// its script returns is cancelled (Cancel pressed; when the handler does not
// end it, it ends with IDCANCEL, and the run is marked forced: a real dialog
// would have stayed open, since handlers end on Cancel themselves). Without a queued script the dialog is
// cancelled at once after its initialisation. Each run is recorded with the
// dialog's last state, so tests can look at what the handler showed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

namespace testsupport {

class FakeDialog final : public platform::IDialogControls {
public:
    struct Control {
        platform::DialogControlKind kind = platform::DialogControlKind::kStatic;
        std::string text;
        int32_t limit = 0;
        bool checked = false;
        bool enabled = true;
        std::vector<std::string> items;
        int32_t selection = -1;
        // Radio buttons: the number of their run (0 for other controls).
        int32_t radioGroup = 0;
        // Pixels of the template's rectangle.
        int32_t width = 0, height = 0;
        // A picture control's pixels (0xAARRGGBB, packed rows).
        std::vector<uint32_t> picture;
        int32_t pictureWidth = 0, pictureHeight = 0;
    };

    FakeDialog(const platform::DialogTemplate& dialog, platform::IDialogHandler& handler)
        : templateId(dialog.id), acceptsFiles(dialog.acceptsFiles), m_handler(handler) {
        using platform::DialogControlKind;
        int32_t group = 0;
        bool inRun = false;
        for (const platform::DialogControl& c : dialog.controls) {
            const bool radio = c.kind == DialogControlKind::kRadioButton;
            if (radio && !inRun) ++group;
            inRun = radio;
            if (c.id < 0) continue;
            Control& control = controls[c.id];
            control.kind = c.kind;
            if (radio) control.radioGroup = group;
            control.width = platform::DialogUnitsToPixels(c.width, true);
            control.height = platform::DialogUnitsToPixels(c.height, false);
            if (!IsList(c.kind)) control.text = c.text;
        }
    }

    static bool IsList(platform::DialogControlKind kind) noexcept {
        using platform::DialogControlKind;
        return kind == DialogControlKind::kDropDownList || kind == DialogControlKind::kListBox ||
               kind == DialogControlKind::kSortedListBox;
    }
    // Whether the user can act on the control: it exists and is enabled, and
    // a field is not read-only. The acts below do nothing otherwise.
    bool CanAct(int32_t id) const {
        auto it = controls.find(id);
        return it != controls.end() && it->second.enabled && !ended;
    }

    // ---- what the user does ----
    // Types `text` (code page 932) into a field in place of what it held,
    // one character after another. With a limit, the field refuses a
    // character that would take it past the limit, as the toolkit's field
    // does, and takes the ones after it that still fit: a two-byte character
    // (lead byte 0x81-0x9F or 0xE0-0xFC) is taken whole or not at all.
    void Type(int32_t id, const std::string& text) {
        if (!CanAct(id)) return;
        Control& c = controls.at(id);
        if (c.kind != platform::DialogControlKind::kEdit) return;
        std::string typed;
        for (size_t at = 0; at < text.size();) {
            const auto lead = static_cast<unsigned char>(text[at]);
            const bool twoBytes = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
                                  at + 1 < text.size();
            const size_t length = twoBytes ? 2 : 1;
            if (c.limit <= 0 || typed.size() + length <= static_cast<size_t>(c.limit)) typed.append(text, at, length);
            at += length;
        }
        c.text = typed;
    }
    // A check box set as given, or a radio button clicked (checked, its
    // run's others cleared; `checked` false clears a radio button alone, as
    // no click can). The handler hears of a change, as of a click.
    void Tick(int32_t id, bool checked) {
        if (!CanAct(id)) return;
        Control& c = controls.at(id);
        const bool changed = c.checked != checked;
        SetChecked(id, checked);
        if (changed && (c.kind == platform::DialogControlKind::kCheckBox ||
                        (c.kind == platform::DialogControlKind::kRadioButton && checked)))
            m_handler.OnCommand(*this, id, platform::kButtonClicked);
    }
    // Chooses entry `index` of a list; the handler hears of it.
    void Choose(int32_t id, int32_t index) {
        if (!CanAct(id)) return;
        Control& c = controls.at(id);
        c.selection = index >= 0 && index < static_cast<int32_t>(c.items.size()) ? index : -1;
        m_handler.OnCommand(*this, id, platform::kSelectionChanged);
    }
    // Presses a button (OK 1, Cancel 2 included). Cancel is always there
    // (Escape, the close box), and so is OK in a dialog without an OK button
    // (Enter).
    void Press(int32_t id) {
        const bool keyOnly = id == platform::IDCANCEL || (id == platform::IDOK && controls.count(id) == 0);
        if (keyOnly ? !ended : CanAct(id)) m_handler.OnCommand(*this, id, platform::kButtonClicked);
    }
    // Drops files (code page 932 paths) on the dialog; nothing when its
    // template takes no files.
    void Drop(const std::vector<std::string>& paths) {
        if (!acceptsFiles || ended) return;
        std::vector<platform::DroppedFile> files;
        for (const std::string& path : paths) files.push_back({path.c_str(), true});
        m_handler.OnDropFiles(*this, files);
    }

    // ---- IDialogControls ----
    // A drop-down list's text is its current entry's ("" with none), as the
    // toolkit's box shows it.
    bool GetText(int32_t id, std::string& text) override {
        auto it = controls.find(id);
        if (it == controls.end()) return false;
        const Control& c = it->second;
        if (c.kind == platform::DialogControlKind::kDropDownList) {
            text = c.selection >= 0 && c.selection < static_cast<int32_t>(c.items.size())
                       ? c.items[static_cast<size_t>(c.selection)]
                       : std::string();
            return true;
        }
        text = c.text;
        return true;
    }
    void SetText(int32_t id, const char* text) override { controls[id].text = text != nullptr ? text : ""; }
    void SetTextLimit(int32_t id, int32_t bytes) override { controls[id].limit = bytes; }
    bool IsChecked(int32_t id) override { return controls[id].checked; }
    void SetChecked(int32_t id, bool checked) override {
        Control& c = controls[id];
        c.checked = checked;
        if (!checked || c.radioGroup == 0) return;
        for (auto& [other, control] : controls)
            if (other != id && control.radioGroup == c.radioGroup) control.checked = false;
    }
    void Enable(int32_t id, bool enabled) override {
        if (auto it = controls.find(id); it != controls.end()) it->second.enabled = enabled;
    }
    bool IsEnabled(int32_t id) override {
        auto it = controls.find(id);
        return it != controls.end() && it->second.enabled;
    }
    bool GetControlSize(int32_t id, int32_t& width, int32_t& height) override {
        auto it = controls.find(id);
        if (it == controls.end()) return false;
        width = it->second.width;
        height = it->second.height;
        return true;
    }
    void SetPicture(int32_t id, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override {
        Control& c = controls[id];
        c.picture.clear();
        c.pictureWidth = c.pictureHeight = 0;
        if (pixels == nullptr || width <= 0 || height <= 0) return;
        c.pictureWidth = width;
        c.pictureHeight = height;
        c.picture.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            c.picture.insert(c.picture.end(), pixels + static_cast<ptrdiff_t>(y) * stride,
                             pixels + static_cast<ptrdiff_t>(y) * stride + width);
    }
    void ClearItems(int32_t id) override {
        controls[id].items.clear();
        controls[id].selection = -1;
    }
    int32_t AddItem(int32_t id, const char* text) override {
        Control& c = controls[id];
        const char* value = text != nullptr ? text : "";
        if (c.kind != platform::DialogControlKind::kSortedListBox) {
            c.items.emplace_back(value);
            return static_cast<int32_t>(c.items.size()) - 1;
        }
        size_t at = 0;
        while (at < c.items.size() && !platform::ListBoxSortsBefore(value, c.items[at].c_str())) ++at;
        c.items.insert(c.items.begin() + static_cast<ptrdiff_t>(at), value);
        if (c.selection >= static_cast<int32_t>(at)) ++c.selection;
        return static_cast<int32_t>(at);
    }
    void RemoveItem(int32_t id, int32_t index) override {
        Control& c = controls[id];
        if (index < 0 || index >= static_cast<int32_t>(c.items.size())) return;
        c.items.erase(c.items.begin() + index);
        if (c.selection == index) c.selection = -1;
        else if (c.selection > index) --c.selection;
    }
    int32_t ItemCount(int32_t id) override { return static_cast<int32_t>(controls[id].items.size()); }
    bool GetItemText(int32_t id, int32_t index, std::string& text) override {
        const Control& c = controls[id];
        if (index < 0 || index >= static_cast<int32_t>(c.items.size())) return false;
        text = c.items[static_cast<size_t>(index)];
        return true;
    }
    int32_t GetSelection(int32_t id) override { return controls[id].selection; }
    void SetSelection(int32_t id, int32_t index) override {
        Control& c = controls[id];
        c.selection = index >= 0 && index < static_cast<int32_t>(c.items.size()) ? index : -1;
    }
    void SetFocus(int32_t id) override { focus = id; }
    void End(int32_t value) override {
        if (ended) return;
        ended = true;
        result = value;
    }

    const int32_t templateId;
    const bool acceptsFiles;
    std::map<int32_t, Control> controls;
    int32_t focus = -1;
    bool ended = false;
    int32_t result = 0;

private:
    platform::IDialogHandler& m_handler;
};

class FakeDialogRunner final : public platform::IDialogRunner {
public:
    using Script = std::function<void(FakeDialog&)>;
    // Taken front first, one per dialog run (nested runs included).
    std::deque<Script> scripts;

    struct Run {
        int32_t templateId = 0;
        int32_t result = 0;
        // The controls as the dialog ended.
        std::map<int32_t, FakeDialog::Control> controls;
        int32_t focus = -1;
        // Still open after Cancel was pressed: ended by the fake alone.
        bool forced = false;
    };
    std::vector<Run> runs;

    int32_t RunModal(const platform::DialogTemplate& dialog, platform::IDialogHandler& handler) override {
        FakeDialog fake(dialog, handler);
        handler.OnInitDialog(fake);
        if (!fake.ended && !scripts.empty()) {
            Script script = std::move(scripts.front());
            scripts.pop_front();
            script(fake);
        }
        if (!fake.ended) fake.Press(platform::IDCANCEL);
        const bool forced = !fake.ended;
        if (forced) fake.End(platform::IDCANCEL);
        runs.push_back({dialog.id, fake.result, fake.controls, fake.focus, forced});
        return fake.result;
    }
};

}  // namespace testsupport
