#pragma once
// The busy cursor shown while a long operation (loading or saving a document)
// runs on the GUI thread. Shows nest: the cursor is the busy one while any
// ScopedWaitCursor lives.
namespace platform {

class IWaitCursor {
public:
    virtual ~IWaitCursor() = default;
    virtual void Show() = 0;
    virtual void Restore() = 0;
};

// Shows the busy cursor for the life of the object (nothing with null).
class ScopedWaitCursor {
public:
    explicit ScopedWaitCursor(IWaitCursor* cursor) : m_cursor(cursor) {
        if (m_cursor != nullptr) m_cursor->Show();
    }
    ~ScopedWaitCursor() {
        if (m_cursor != nullptr) m_cursor->Restore();
    }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

private:
    IWaitCursor* m_cursor;
};

}  // namespace platform
