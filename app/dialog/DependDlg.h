#pragma once
// CDependDlg: "依存関係リスト" (template 143). For one object it lists, one
// name a line sorted by byte values, the objects that use it and the objects
// it uses: directly, through the whole reference graph, or through enabled
// factors only, as the six radio buttons choose. It changes nothing.
#include <cstdint>
#include <string>

#include "platform/ModalDialog.h"

class CQDXCtrl;
class QDXObject;

class CDependDlg final : public platform::IDialogHandler {
public:
    static constexpr int32_t kTemplateId = 143;
    // Control ids.
    enum : int32_t {
        kList = 1000,
        kDrawUsers = 1001,         // objects that draw with it, whole graph, enabled factors
        kDirectReferrers = 1002,   // objects that reference it directly
        kGraphReferrers = 1003,    // objects that reference it through the graph
        kDrawSources = 1004,       // objects it draws with, whole graph, enabled factors
        kDirectReferences = 1005,  // objects it references directly
        kGraphReferences = 1006,   // objects it references through the graph
    };

    static const platform::DialogTemplate& Template();

    // Set by the opener.
    CQDXCtrl* Document = nullptr;
    QDXObject* Object = nullptr;

    // Runs the dialog modally; 0 without a runner, document or object.
    int32_t DoModal(platform::IDialogRunner* runner);

    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;

    // The list of radio button `list` (1001..1006): the names sorted by byte
    // values, joined by CR LF; empty for no names. The graph lists (1001,
    // 1003, 1004, 1006) follow chains of any length.
    static std::string ListText(CQDXCtrl& document, QDXObject& object, int32_t list);

private:
    // Replaces the text of the list view with the list of `list`.
    void ShowList(platform::IDialogControls& controls, int32_t list);
};
