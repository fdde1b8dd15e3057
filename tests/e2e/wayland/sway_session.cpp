/*
 * Runs a private sway for the tests and speaks to it through shell commands. The constructor lays
 * out a temporary folder, starts the compositor in it and polls until the sockets are there and a
 * query is answered; then it records the environment sway hands its programs. A step that fails
 * leaves its text in error_, which is what Running() looks at. Afterwards Command and WindowsOf go
 * through Ask, over the IPC socket, while the screenshots run grim on the Wayland socket.
 */
#include "sway_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A command's standard output, read to its end; nothing when it could not start or failed.
std::optional<std::string> OutputOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, read);
    // A failing exit status discards what was already read, so a caller never gets part of an
    // answer as if it were whole.
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Walks sway's tree depth first and appends each node of `pid` that has a window_rect. That
// rectangle is relative to the node's rect, so the two origins are added: rect x 290 with
// window_rect x 2 gives 292 on the screen.
void CollectWindows(const nlohmann::json& node, pid_t pid, std::vector<SwayWindow>& found) {
    if (node.value("pid", 0) == pid && node.contains("window_rect")) {
        const nlohmann::json& outer = node["rect"];
        const nlohmann::json& inner = node["window_rect"];
        found.push_back({node.value("name", std::string()),
                         {outer["x"].get<int>() + inner["x"].get<int>(),
                          outer["y"].get<int>() + inner["y"].get<int>(), inner["width"].get<int>(),
                          inner["height"].get<int>()},
                         node.value("shell", std::string())});
    }
    // Floating windows hang in a list of their own; following "nodes" alone would miss them.
    for (const char* children : {"nodes", "floating_nodes"})
        if (node.contains(children))
            for (const nlohmann::json& child : node[children]) CollectWindows(child, pid, found);
}

}  // namespace

SwaySession::SwaySession(bool xwayland) {
    const bool root = geteuid() == 0;
    // The unprivileged user reads its configuration from here, whatever the umask.
    using std::filesystem::perms;
    const perms readable = perms::owner_all | perms::group_read | perms::group_exec |
                           perms::others_read | perms::others_exec;
    std::filesystem::permissions(folder_.Path(), readable);
    runtime_ = folder_.Path() / "runtime";
    std::filesystem::create_directory(runtime_);
    // A runtime folder has to belong to its user and be closed to others, hence 0700 here and the
    // change of owner below when root runs the tests.
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    if (root && chown(runtime_.c_str(), kUnprivileged, kUnprivileged) != 0) {
        error_ = "could not hand the runtime folder to the unprivileged user";
        return;
    }
    // One output of a known size, a plain black background, and nothing else that draws.
    const std::filesystem::path config = folder_.Path() / "config";
    // The unnamed stream closes at the end of this statement, so the configuration is fully
    // written before sway is started.
    std::ofstream(config) << (xwayland ? "xwayland force\n" : "xwayland disable\n")
                          << "output * resolution " << kWidth << "x" << kHeight << "\n"
                          << "output * bg #000000 solid_color\n";
    std::filesystem::permissions(
        config, readable & ~perms::owner_exec & ~perms::group_exec & ~perms::others_exec);

    std::vector<std::string> command{"sway", "--config", config.string()};
    if (root)
        command.insert(command.begin(),
                       {"setpriv", "--reuid=" + std::to_string(kUnprivileged),
                        "--regid=" + std::to_string(kUnprivileged), "--clear-groups"});
    // XDG_RUNTIME_DIR makes sway put its sockets where the loop below looks for them. The WLR
    // variables let it run without a screen, input devices or a GPU.
    sway_ = std::make_unique<ChildProcess>(
        command, std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime_.string()},
                                                    {"HOME", folder_.Path().string()},
                                                    {"WLR_BACKENDS", "headless"},
                                                    {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                    {"WLR_RENDERER", "pixman"}});
    if (!sway_->Started()) {
        error_ = "could not start sway";
        return;
    }

    // Ready once both its sockets are there and it answers on the IPC one.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        // If sway has already ended, waiting out the 15 seconds is pointless; the loop leaves for
        // the error at the end.
        if (sway_->WaitForExit(0ms)) break;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
            const std::string name = entry.path().filename().string();
            // A lock file such as wayland-1.lock lies beside the socket wayland-1 and must not be
            // taken for it.
            if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = entry.path();
            if (name.starts_with("sway-ipc.")) ipc_ = entry.path();
        }
        // Its XWayland's socket: the only X server in this namespace.
        if (xwayland && x11Display_.empty())
            for (const auto& entry : std::filesystem::directory_iterator("/tmp/.X11-unix"))
                if (const std::string name = entry.path().filename().string(); name[0] == 'X')
                    x11Display_ = ":" + name.substr(1);
        // A socket file can appear before sway answers on it, so a real query decides. It stands
        // last because it needs ipc_ and starts a process each time.
        if (!socket_.empty() && !ipc_.empty() && (!xwayland || !x11Display_.empty()) &&
            Ask("get_outputs")) {
            if (!ReadSessionEnvironment()) error_ = "could not read what sway sets";
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    error_ = "sway did not start";
}

// Members go in reverse order of declaration: sway_ is destroyed before folder_, so the folder
// outlasts the process using it.
SwaySession::~SwaySession() = default;

bool SwaySession::ReadSessionEnvironment() {
    // A program sway starts, as a launcher or a key binding of the session would; it writes
    // where sway's user may.
    const std::filesystem::path written = runtime_ / "session-environment";
    const std::filesystem::path done = runtime_ / "session-environment.done";
    // sway's reply does not wait for the program it starts. The marker file is made only after env
    // has succeeded, so its presence means the list is complete.
    if (!Command("exec env -0 >" + Quoted(written.string()) + " && touch " + Quoted(done.string())))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(done)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    std::ifstream in(written, std::ios::binary);
    // What sway added to, or changed in, the environment it was started with: these tests'.
    std::map<std::string, std::string> before;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::size_t equals = variable.find('=');
        before[variable.substr(0, equals)] = variable.substr(equals + 1);
    }
    // Entries end in a zero byte, since a value may itself contain line breaks.
    for (std::string variable; std::getline(in, variable, '\0');) {
        const std::size_t equals = variable.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = variable.substr(0, equals), value = variable.substr(equals + 1);
        // The shell's own, and the folders of the user it runs as, which the tests give.
        if (name == "PWD" || name == "OLDPWD" || name == "SHLVL" || name == "_" || name == "HOME")
            continue;
        // Variables given to sway at its start, such as WLR_BACKENDS, also count as new if the
        // tests lack them. A variable sway removed leaves no trace here.
        const auto found = before.find(name);
        if (found == before.end() || found->second != value) session_[name] = value;
    }
    // A display manager names the session by the session file it started.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/wayland-sessions")) {
        // With sway.desktop holding the line Exec=sway, the name becomes "sway".
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);)
            if (line == "Exec=sway") session_["XDG_SESSION_DESKTOP"] = entry.path().stem().string();
    }
    return session_.count("WAYLAND_DISPLAY") > 0;
}

// Nothing comes back when swaymsg exits with a failure or prints something other than JSON. The
// "--" keeps a payload from being read as options.
std::optional<nlohmann::json> SwaySession::Ask(const std::string& type,
                                               const std::string& payload) {
    const std::optional<std::string> reply =
        OutputOf("swaymsg --raw --socket " + Quoted(ipc_.string()) + " --type " + type +
                 (payload.empty() ? "" : " -- " + Quoted(payload)) + " 2>/dev/null");
    if (!reply) return std::nullopt;
    // The last argument turns exceptions off: bad input gives a discarded value, tested next.
    nlohmann::json parsed = nlohmann::json::parse(*reply, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

bool SwaySession::Command(const std::string& command) {
    const std::optional<nlohmann::json> reply = Ask("command", command);
    // One string may hold several commands and sway answers with a result for each; a single
    // failure makes the whole call false.
    if (!reply || !reply->is_array()) return false;
    for (const nlohmann::json& result : *reply)
        if (!result.value("success", false)) return false;
    return true;
}

// The list is empty both when the process shows no window and when sway gives no answer.
std::vector<SwayWindow> SwaySession::WindowsOf(pid_t pid) {
    std::vector<SwayWindow> found;
    if (const std::optional<nlohmann::json> tree = Ask("get_tree"))
        CollectWindows(*tree, pid, found);
    return found;
}

std::optional<Screenshot> SwaySession::TakeScreenshot() {
    // The socket is an absolute path, which Wayland clients accept in WAYLAND_DISPLAY without
    // needing XDG_RUNTIME_DIR.
    return ScreenshotFrom("WAYLAND_DISPLAY=" + Quoted(socket_.string()) +
                          " grim -t ppm - 2>/dev/null");
}

bool SwaySession::SaveScreenshot(const std::filesystem::path& file) {
    // grim writes the file itself and prints nothing, so an empty output still counts as success;
    // only the exit status decides.
    return OutputOf("WAYLAND_DISPLAY=" + Quoted(socket_.string()) + " grim " +
                    Quoted(file.string()) + " 2>/dev/null")
        .has_value();
}
