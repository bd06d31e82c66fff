#pragma once
// What a text field needs from the platform, behind small interfaces so that
// the edit core stays free of any toolkit: the clipboard's Unicode text, the
// shared context menu and the input method's composition window. The program
// answers them with its toolkit; tests answer them with plain objects.
#include <cstdint>

#include "foundation/strings/UStr.h"

// The system clipboard's text. Each call opens and closes the clipboard itself.
class IQRKEditClipboard {
public:
    virtual ~IQRKEditClipboard() = default;
    // Puts text (length UTF-16 units, CR LF line breaks) on the clipboard as
    // Unicode text; false when the clipboard cannot be opened or refuses it.
    virtual bool SetUnicodeText(const char16_t* text, uint32_t length) = 0;
    // The clipboard's Unicode text; false (out unspecified) when the clipboard
    // cannot be opened or holds no text.
    virtual bool GetUnicodeText(CUStr_base<64>& out) = 0;
    // Whether the clipboard holds text; false in *opened when it cannot be
    // opened (the answer is then false).
    virtual bool HasText(bool* opened) = 0;
};

// The one popup menu that every text field of the program shares. Its items
// are appended once, by the first field that shows it (the built flag).
class IQRKEditPopupMenu {
public:
    virtual ~IQRKEditPopupMenu() = default;
    // Creates the menu on first use; false when there is none and none can be made.
    virtual bool Get() = 0;
    virtual int32_t GetBuilt() const = 0;
    virtual void SetBuilt(int32_t built) = 0;
    // Appends an item with a code-page-932 text ("\t" separates the shortcut).
    virtual bool AppendItem(uint32_t id, const char* text) = 0;
    virtual bool AppendSeparator() = 0;
    // Enables or grays the item at a position (separators count).
    virtual void EnableItemAt(uint32_t position, bool enabled) = 0;
    // Shows the menu at a point in the client coordinates of the program's
    // window and waits for the choice: the chosen id, 0 when dismissed.
    virtual uint32_t Track(int32_t clientX, int32_t clientY) = 0;
};

// The input method's side of a composition, for the window that has it.
class IQRKEditIme {
public:
    virtual ~IQRKEditIme() = default;
    // Places the composition window at a point of the window's client area.
    virtual void SetCompositionPoint(int32_t clientX, int32_t clientY) = 0;
    // Sets the composition font's height in client pixels.
    virtual void SetCompositionFontHeight(int32_t height) = 0;
    // The committed result of the composition message being handled; false
    // when there is none or it cannot be read.
    virtual bool GetResultString(CUStr_base<64>& out) = 0;
};
