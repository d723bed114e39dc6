// A desktop session manager of the tests' own, speaking XSMP (libSM over
// libICE) as a desktop's does at a logout, to one program at a time.
//
// It listens on a local ICE socket and writes the network address a client
// is given in SESSION_MANAGER as its first line ("listening <address>"). Then
// it writes what the client does, a line each:
//   registered | interact-request | interact-done cancel=0|1 |
//   save-yourself-done success=0|1 | phase2-request | closed
// and takes orders on its standard input, a line each:
//   save any | save none   SaveYourself as a logout sends it: both kinds of
//                          state, shutdown, with that interaction style
//   die                    Die, as the logout's last step
// An interaction asked for is granted at once (the only client); one ended
// with the shutdown cancelled is answered with ShutdownCancelled, as XSMP
// has a manager do. It ends when its standard input ends.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

SmsConn gClient = nullptr;
IceConn gIce = nullptr;

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The tests' socket is for the program under test only; no cookie is
// handed out, so every local connection is let in.
Bool LetIn(char*) { return True; }

void NoIoErrorExit(IceConn) {}

Status OnRegister(SmsConn conn, SmPointer, char* previousId)
{
    if (previousId)
        std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    const Status ok = SmsRegisterClientReply(conn, id);
    std::free(id);
    Say("registered");
    return ok;
}

void OnInteractRequest(SmsConn conn, SmPointer, int)
{
    Say("interact-request");
    SmsInteract(conn);
}

void OnInteractDone(SmsConn conn, SmPointer, Bool cancelShutdown)
{
    Say(std::string("interact-done cancel=") + (cancelShutdown ? "1" : "0"));
    if (cancelShutdown)
        SmsShutdownCancelled(conn);
}

void OnSaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void OnPhase2Request(SmsConn conn, SmPointer)
{
    Say("phase2-request");
    SmsSaveYourselfPhase2(conn);
}

void OnSaveYourselfDone(SmsConn, SmPointer, Bool success)
{
    Say(std::string("save-yourself-done success=") + (success ? "1" : "0"));
}

void OnClose(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    gClient = nullptr;
    gIce = nullptr;
    Say("closed");
}

void OnSetProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}

void OnDeleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void OnGetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status OnNewClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**)
{
    gClient = conn;
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = OnRegister;
    cb->interact_request.callback = OnInteractRequest;
    cb->interact_done.callback = OnInteractDone;
    cb->save_yourself_request.callback = OnSaveYourselfRequest;
    cb->save_yourself_phase2_request.callback = OnPhase2Request;
    cb->save_yourself_done.callback = OnSaveYourselfDone;
    cb->close_connection.callback = OnClose;
    cb->set_properties.callback = OnSetProperties;
    cb->delete_properties.callback = OnDeleteProperties;
    cb->get_properties.callback = OnGetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

void Obey(const std::string& order)
{
    if (!gClient) {
        Say("no-client");
        return;
    }
    if (order == "save any")
        SmsSaveYourself(gClient, SmSaveBoth, True, SmInteractStyleAny, False);
    else if (order == "save none")
        SmsSaveYourself(gClient, SmSaveBoth, True, SmInteractStyleNone, False);
    else if (order == "die")
        SmsDie(gClient);
    else
        Say("unknown-order " + order);
    if (gIce)
        IceFlush(gIce);
}

}  // namespace

int main()
{
    char error[256] = {};
    if (!SmsInitialize("orbalyx-tests", "1.0", OnNewClient, nullptr, LetIn, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    IceSetIOErrorHandler(NoIoErrorExit);
    int count = 0;
    IceListenObj* listening = nullptr;
    if (!IceListenForConnections(&count, &listening, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // The local socket only: the program under test runs on this machine.
    IceListenObj local = nullptr;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listening[i], LetIn);
        char* address = IceGetListenConnectionString(listening[i]);
        if (!local && std::strncmp(address, "local/", 6) == 0) {
            local = listening[i];
            Say(std::string("listening ") + address);
        }
        std::free(address);
    }
    if (!local) {
        std::fprintf(stderr, "no local ICE socket\n");
        return 1;
    }
    std::string pending;
    for (;;) {
        std::vector<pollfd> fds{{0, POLLIN, 0}, {IceGetListenConnectionNumber(local), POLLIN, 0}};
        if (gIce)
            fds.push_back({IceConnectionNumber(gIce), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                Obey(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        if (fds[1].revents & POLLIN) {
            IceAcceptStatus status;
            IceConn accepted = IceAcceptConnection(local, &status);
            if (accepted && status == IceAcceptSuccess && !gIce)
                gIce = accepted;
            else if (accepted)
                IceCloseConnection(accepted);
        }
        if (fds.size() > 2 && fds[2].revents) {
            IceConn ice = gIce;
            if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
                if (gClient)
                    SmsCleanUp(gClient);
                IceSetShutdownNegotiation(ice, False);
                IceCloseConnection(ice);
                gClient = nullptr;
                gIce = nullptr;
                Say("closed");
            }
        }
    }
    IceFreeListenObjs(count, listening);
    return 0;
}
