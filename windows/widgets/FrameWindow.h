#pragma once
// QRKWFrame: the frame behind every list window, a resource host that picks
// up the editor's default frame resource by itself when it is created
// without one.
//
// The default is set by registering it: a DefaultFrameRegistration makes its
// resource the default for as long as it lives, and its destructor withdraws
// it, so the default never outlives its owner (the editor scene keeps the
// registration beside its frame resource, declared after it, so that the
// registration goes first). Registrations nest: the newest living one is the
// default, and destroying one in any order leaves the newest of the others.
// Frames already connected keep their connection; the resource's own
// destructor unlinks them when it goes.
#include <cstdint>

#include "windows/widgets/DRHost.h"

class QRKWFrame : public QRKWDRHost {
public:
    class DefaultFrameRegistration {
    public:
        // A null resource registers "no default" (hiding older ones).
        explicit DefaultFrameRegistration(IQRKDrawResource* resource) noexcept;
        ~DefaultFrameRegistration();
        DefaultFrameRegistration(const DefaultFrameRegistration&) = delete;
        DefaultFrameRegistration& operator=(const DefaultFrameRegistration&) = delete;

        IQRKDrawResource* GetResource() const noexcept { return m_resource; }

    private:
        IQRKDrawResource* m_resource;
        DefaultFrameRegistration* m_older = nullptr;
        DefaultFrameRegistration* m_newer = nullptr;
    };

    // The resource of the newest living registration, or null.
    static IQRKDrawResource* GetDefaultFrameResource() noexcept;

    QRKWFrame() = default;
    ~QRKWFrame() override = default;

    // With a free connector and a default set, connects the default first (a
    // refused connection: false, no window); a resource given before keeps.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
};
