#pragma once

#include "platform/RefObject.h"
#include "platform/Types.h"

#include <cstdint>

class GuiScreen;
class TiXmlElement;

// Control event codes every control reports; others are values of their own.
enum GuiEventCode : i32 {
    kGuiEventClick = 0,
    kGuiEventMouseEnter = 1,
    kGuiEventMouseLeave = 2,
};

// What a page of controls reports to: game code plugs into the toolkit through it. Message
// arguments are pointer-sized, as some carry pointers.
class IGuiHandler : public RefObject {
public:
    // Last step of showing the page; its result goes back to whoever showed it.
    virtual bool OnShow() { return true; }
    virtual void OnHide() {}
    // The number of a control named in screen or hints data; the same name always gives the same
    // number. -1: no control.
    virtual i32 IdOf(const char* /*name*/) { return -1; }
    virtual void OnEvent(i32 /*controlId*/, i32 /*code*/) {}
    // Screen coordinates.
    virtual void OnMouseMove(i32 /*x*/, i32 /*y*/) {}
    // Navigation key: virtual key 35 to 46.
    virtual void OnKey(i32 /*key*/) {}
    // A typed character that no hotkey took.
    virtual void OnChar(i32 /*ch*/) {}
    virtual void OnUpdate() {}
    // After the page's background and controls.
    virtual void OnDraw() {}
    // True: the page that serves this handler does not release it.
    virtual bool IsHostOwned() const { return false; }
    virtual i32 OnMessage(i32 /*msg*/, intptr_t /*a*/, intptr_t /*b*/) { return 0; }
    virtual void PlaySound(i32 /*index*/) {}
    // A "properties" element of the screen file, at its place among the controls.
    virtual void OnProperties(const TiXmlElement& /*element*/) {}

    GuiScreen* GetPage() const { return page; }
    void SetPage(GuiScreen* const value) { page = value; }

protected:
    ~IGuiHandler() override = default;

    GuiScreen* page = nullptr;
};

// Makes the handler of a screen, by screen name.
class IGuiHandlerFactory {
public:
    // out = the new handler, or null; true when the name is known.
    virtual bool Create(const char* screenName, IGuiHandler*& out) = 0;

protected:
    ~IGuiHandlerFactory() = default;
};
