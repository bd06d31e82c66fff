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
        std::vector<std::string> items;
        int32_t selection = -1;
    };

    FakeDialog(const platform::DialogTemplate& dialog, platform::IDialogHandler& handler)
        : templateId(dialog.id), m_handler(handler) {
        for (const platform::DialogControl& c : dialog.controls) {
            if (c.id < 0) continue;
            Control& control = controls[c.id];
            control.kind = c.kind;
            if (c.kind != platform::DialogControlKind::kDropDownList) control.text = c.text;
        }
    }

    // ---- what the user does ----
    // Types `text` into a field (the limit applies, as the field's own would).
    void Type(int32_t id, const std::string& text) {
        Control& c = controls.at(id);
        c.text = c.limit > 0 && static_cast<int32_t>(text.size()) > c.limit ? text.substr(0, c.limit) : text;
    }
    void Tick(int32_t id, bool checked) { controls.at(id).checked = checked; }
    // Chooses entry `index` of a list; the handler hears of it.
    void Choose(int32_t id, int32_t index) {
        Control& c = controls.at(id);
        c.selection = index >= 0 && index < static_cast<int32_t>(c.items.size()) ? index : -1;
        if (!ended) m_handler.OnCommand(*this, id, platform::kSelectionChanged);
    }
    // Presses a button (OK 1, Cancel 2 included).
    void Press(int32_t id) {
        if (!ended) m_handler.OnCommand(*this, id, platform::kButtonClicked);
    }

    // ---- IDialogControls ----
    bool GetText(int32_t id, std::string& text) override {
        auto it = controls.find(id);
        if (it == controls.end()) return false;
        text = it->second.text;
        return true;
    }
    void SetText(int32_t id, const char* text) override { controls[id].text = text != nullptr ? text : ""; }
    void SetTextLimit(int32_t id, int32_t bytes) override { controls[id].limit = bytes; }
    bool IsChecked(int32_t id) override { return controls[id].checked; }
    void SetChecked(int32_t id, bool checked) override { controls[id].checked = checked; }
    void ClearItems(int32_t id) override {
        controls[id].items.clear();
        controls[id].selection = -1;
    }
    int32_t AddItem(int32_t id, const char* text) override {
        controls[id].items.emplace_back(text != nullptr ? text : "");
        return static_cast<int32_t>(controls[id].items.size()) - 1;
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
