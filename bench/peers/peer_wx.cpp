// wxWidgets' resources: a frame described in XRC, read at run time by
// wxXmlResource, shown up to its first frame (the client panel's first
// paint, handled by the loop before it takes the next event). wxWidgets
// makes its native widgets while loading; their windows are made at the
// show, so `window` is empty here and that work falls into `paint`.
//   peer_wx FORM.xrc
#include "measure.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peer_wx FORM.xrc\n");
        return 2;
    }
    // The file is this program's argument, not wxWidgets' (whose command
    // line parser would refuse it).
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "peer_wx: cannot start wxWidgets\n");
        return 1;
    }
    wxXmlResource::Get()->InitAllHandlers();
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);

    const PeerMark a = peer_mark();
    if (!wxXmlResource::Get()->Load(wxString::FromUTF8(argv[1]))) {
        std::fprintf(stderr, "peer_wx: cannot read %s\n", argv[1]);
        return 1;
    }
    wxFrame* frame = wxXmlResource::Get()->LoadFrame(nullptr, wxT("window"));
    if (!frame) {
        std::fprintf(stderr, "peer_wx: no window in %s\n", argv[1]);
        return 1;
    }
    const PeerMark b = peer_mark();
    const PeerMark c = peer_mark();
    bool painted = false;
    wxPanel* client = XRCCTRL(*frame, "client", wxPanel);
    client->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        painted = true;
        e.Skip();
    });
    frame->Show();
    while (!painted)
        loop.Dispatch();
    while (loop.Pending())
        loop.Dispatch();
    const PeerMark d = peer_mark();
    peer_report(a, b, c, d);
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
