#pragma once
// PaletteRequest: the palette editor's hand-back to the colour editor that
// opened it. A colour editor asks with the address of its palette reference;
// on closing, the editor writes its selection there and, until its next
// active frame, the answer waits to be taken up (the colour editor then
// shows the reference's colour and hands it to its owner). Forgetting the
// requester makes a later close write nowhere: a document that is let go of
// must not pass a choice made for one of its factors on to the next one.
//
// The palette editor owns the one request; every other window goes through
// this interface.
#include <cstdint>

class PaletteRequest {
public:
    // A colour editor asks for `code`: it receives the selection on closing.
    void Open(uint32_t* code) noexcept { boundCode = code; }
    // The editor chooses (or chose last) for `code`.
    bool IsFor(const uint32_t* code) const noexcept { return code != nullptr && boundCode == code; }
    // The editor has just closed and its answer is in `code`.
    bool AnswerWaitingFor(const uint32_t* code) const noexcept { return justClosed != 0 && IsFor(code); }
    // The requester takes the waiting answer up: true when one was waiting
    // for `code`; the requester is forgotten then.
    bool TakeAnswer(const uint32_t* code) noexcept {
        if (!AnswerWaitingFor(code)) return false;
        Forget();
        return true;
    }
    // No requester any more.
    void Forget() noexcept { boundCode = nullptr; }
    // The editor has closed with `selection`: the requester's code receives
    // it, and the answer waits until the editor's next active frame.
    void Answer(uint32_t selection) noexcept {
        justClosed = 1;
        if (boundCode != nullptr) *boundCode = selection;
    }
    // From the editor's closing until its next active frame, whoever asked.
    bool JustClosed() const noexcept { return justClosed != 0; }
    // The editor's next active frame (or its creation): nothing waits.
    void EndWait() noexcept { justClosed = 0; }
    // Neither a requester nor a waiting answer.
    void Reset() noexcept {
        Forget();
        EndWait();
    }

private:
    // The requesting colour editor's code; null: none.
    uint32_t* boundCode = nullptr;
    // 1 from the editor's closing until its next active frame.
    uint8_t justClosed = 0;
};
