/*
 * Provides a handler, a handler factory and a control that write the calls they receive to a
 * journal of strings. Objects given the same journal add to one list, so a test can compare the
 * order of calls across controls and handlers. Each holds the journal by reference and writes to
 * it even while being destroyed, so the journal must outlive them all. Hooks and plain fields on
 * the handler let a test react to a call or choose an answer.
 */
#pragma once

#include "gui/GuiControl.h"
#include "gui/GuiHandler.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gui_test {

using Journal = std::vector<std::string>;

// The name and colon come first so that `EntriesOf` can pick one object's entries, such as those
// beginning with "a:".
inline std::string Call(const std::string& who, const std::string& what)
{
    return who + ":" + what;
}

inline std::string Args(const std::string& what, const i32 a, const i32 b)
{
    return what + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

// A handler that writes its calls to a journal. Control names are their numbers ("3" is id 3).
class RecordingHandler : public IGuiHandler {
public:
    // Moves are left out unless the caller passes its own set, which replaces the default instead
    // of adding to it.
    RecordingHandler(std::string name, Journal& journal, std::set<std::string> quiet = {"OnMouseMove"})
        : name(std::move(name)), journal(journal), quiet(std::move(quiet))
    {
    }

    // The comma expression writes the entry and then yields true, so showing succeeds.
    bool OnShow() override { return Log("OnShow"), true; }
    void OnHide() override
    {
        Log("OnHide");
        if (onHide) {
            onHide();
        }
    }
    // Only the first character decides: "12" gives 12, while "other" and an empty text give -1.
    // The text must not be null.
    i32 IdOf(const char* text) override { return text[0] >= '0' && text[0] <= '9' ? std::atoi(text) : -1; }
    void OnEvent(const i32 controlId, const i32 code) override
    {
        Log(Args("OnEvent", controlId, code));
        // The hook runs after the entry is written, so whatever it causes appears later in the
        // journal.
        if (onEvent) {
            onEvent(controlId, code);
        }
    }
    void OnMouseMove(const i32 x, const i32 y) override { Log(Args("OnMouseMove", x, y)); }
    void OnKey(const i32 key) override { Log("OnKey(" + std::to_string(key) + ")"); }
    void OnChar(const i32 ch) override
    {
        Log("OnChar(" + std::to_string(ch) + ")");
        if (onChar) {
            onChar(ch);
        }
    }
    void OnUpdate() override { Log("OnUpdate"); }
    void OnDraw() override { Log("OnDraw"); }
    bool IsHostOwned() const override { return hostOwned; }
    i32 OnMessage(const i32 msg, const intptr_t a, const intptr_t b) override
    {
        Log("OnMessage(" + std::to_string(msg) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
        return answer;
    }
    void PlaySound(const i32 index) override { Log("PlaySound(" + std::to_string(index) + ")"); }

    void Log(const std::string& what)
    {
        // The name up to the bracket is compared, so "OnEvent" silences "OnEvent(1,0)" with any
        // numbers. Without a bracket the whole text is compared.
        if (!quiet.contains(what.substr(0, what.find('(')))) {
            journal.push_back(Call(name, what));
        }
    }

    std::string name;
    Journal& journal;
    std::set<std::string> quiet;
    std::function<void(i32, i32)> onEvent;
    std::function<void(i32)> onChar;
    std::function<void()> onHide;
    bool hostOwned = false;
    i32 answer = 0;

protected:
    // Being protected, this keeps tests from deleting a handler or putting one on the stack; they
    // call `Release`. The entry is written directly, so the quiet set cannot hide it.
    ~RecordingHandler() override { journal.push_back(Call(name, "Released")); }
};

// Makes recording handlers for the names it knows.
class RecordingFactory : public IGuiHandlerFactory {
public:
    RecordingFactory(Journal& journal, std::set<std::string> known) : journal(journal), known(std::move(known)) {}

    bool Create(const char* screenName, IGuiHandler*& out) override
    {
        out = nullptr;
        if (!known.contains(screenName)) {
            return false;
        }
        // The handler gets a copy of the factory's set, which starts empty, so mouse moves are
        // recorded too. Changing the set later does not affect handlers already made.
        RecordingHandler* const handler = new RecordingHandler(screenName, journal, quiet);
        handlers[screenName] = handler;
        out = handler;
        return true;
    }

    Journal& journal;
    std::set<std::string> known;
    std::set<std::string> quiet;
    // The latest handler made for each name. The pointers are not owned here and must not be used
    // once the handler has been released.
    std::map<std::string, RecordingHandler*> handlers;
};

// A control that writes what it is told to a journal and reports clicks, entering and leaving.
class RecordingControl : public GuiControl {
public:
    RecordingControl(std::string name, Journal& journal, const i32 x, const i32 y, const i32 w, const i32 h,
                     const i32 id, IGuiHandler* owner, const bool canFocus = false)
        : GuiControl(x, y, w, h, id, owner), name(std::move(name)), journal(journal)
    {
        focusable = canFocus ? 1 : 0;
    }

    void Draw() override { Log("Draw"); }
    void OnPress() override { Log("Press"); }
    void OnClick() override
    {
        // Written before the report, so "a:Click" stands ahead of the handler's "OnEvent" entry.
        Log("Click");
        ReportEvent(kGuiEventClick);
    }
    // Unlike `OnClick`, entering and leaving write only the control's own entry and send the
    // handler no event.
    void OnMouseEnter() override { Log("Enter"); }
    void OnMouseLeave() override { Log("Leave"); }
    void OnChar(const i32 ch) override { Log("Char(" + std::to_string(ch) + ")"); }
    void OnKey(const i32 key) override { Log("Key(" + std::to_string(key) + ")"); }
    void OnSetFocus() override { Log("SetFocus"); }
    void OnKillFocus() override { Log("KillFocus"); }
    void OnMouseMove(const i32 x, const i32 y) override { Log(Args("Move", x, y)); }
    void OnMouseDrag(const i32 x, const i32 y) override { Log(Args("Drag", x, y)); }
    void OnMouseDown(const i32 x, const i32 y) override { Log(Args("Down", x, y)); }
    void OnMouseUp(const i32 x, const i32 y) override { Log(Args("Up", x, y)); }

    // These setters write the fields without telling the page, so a control that holds the focus
    // keeps it when this is turned off.
    void SetFocusable(const bool on) { focusable = on ? 1 : 0; }
    void SetHotkey(const i32 code) { hotkey = code; }
    void SetGroup(const i32 value) { group = value; }
    void SetCursorShape(const i32 shape) { cursor = shape; }

    ~RecordingControl() override { Log("Deleted"); }

private:
    void Log(const std::string& what) { journal.push_back(Call(name, what)); }

    std::string name;
    Journal& journal;
};

// The entries of the journal that begin with the prefix.
inline Journal EntriesOf(const Journal& journal, const std::string& prefix)
{
    Journal out;
    for (const std::string& entry : journal) {
        // The search is limited to position 0, so an entry that has the prefix further in is not
        // taken.
        if (entry.rfind(prefix, 0) == 0) {
            out.push_back(entry);
        }
    }
    return out;
}

}  // namespace gui_test
