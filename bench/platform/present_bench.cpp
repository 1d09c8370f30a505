// Presentation on a real desktop, the way the game uses it: a borderless window over
// the desktop with an 800 x 600 face, a 504 x 504 board of squares and 32 blended
// pieces, and a clock that ticks once a second. Needs a display (Xvfb 1024x768).
//
// Figures, each from a fresh process: start-up (from the spawn to the first complete
// frame on the screen), the resident size after start-up and any GL driver mapped,
// one drag step (restore the old place, blend the piece at the new one, present), and
// the CPU the idle program takes with the clock ticking.
//
//   present_bench [RUNS [IDLE-SECONDS]]   (5 runs, 10 idle seconds in the first)
//
// PALLOMAR_SCALE sets the display factor as for the game (e.g. 1.35 on an Xvfb screen
// of 1920x1080): the drag step then includes drawing the changed area through the
// presentation step's filter.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/scaling.h"
#include "platform/gfx/surface.h"
#include "platform/text/font.h"
#include "platform/text/text_draw.h"
#include "platform/window/window.h"

extern char** environ;

namespace {

using namespace platform;

constexpr int SquareSize = 63;
constexpr int PieceSize = 56;

std::int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
        static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The GL and software-rendering libraries mapped into the process, by file name.
std::string GlLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    std::string line;
    while (std::getline(maps, line)) {
        std::size_t slash = line.rfind('/');
        if (slash == std::string::npos)
            continue;
        std::string name = line.substr(slash + 1);
        bool gl = name.rfind("libGL", 0) == 0 || name.rfind("libEGL", 0) == 0 ||
            name.find("llvmpipe") != std::string::npos ||
            name.find("swrast") != std::string::npos || name.find("_dri.so") != std::string::npos ||
            name.rfind("libLLVM", 0) == 0 || name.rfind("libgallium", 0) == 0;
        if (gl && std::find(found.begin(), found.end(), name) == found.end())
            found.push_back(name);
    }
    std::string out;
    for (const auto& n : found)
        out += (out.empty() ? "" : ",") + n;
    return out.empty() ? "none" : out;
}

// A piece: a disc with a soft edge, premultiplied, rows bottom-up as the game's are.
Bitmap MakePiece(Color color)
{
    Bitmap b(PieceSize, PieceSize, 32, RowOrder::BottomUp);
    double r = PieceSize / 2.0 - 2;
    for (int y = 0; y < PieceSize; ++y)
        for (int x = 0; x < PieceSize; ++x) {
            double dx = x + 0.5 - PieceSize / 2.0, dy = y + 0.5 - PieceSize / 2.0;
            double cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
            auto a = static_cast<std::uint8_t>(cover * 255);
            b.SetPixel(x, y, Rgb(color.r * a / 255, color.g * a / 255, color.b * a / 255), a);
        }
    return b;
}

Point PiecePlace(int square)
{
    int offset = (SquareSize - PieceSize) / 2;
    return {(square % 8) * SquareSize + offset, (square / 8) * SquareSize + offset};
}

class Board : public Window {
public:
    Board()
        : squares_(8 * SquareSize, 8 * SquareSize)
        , white_(MakePiece(Rgb(240, 236, 220)))
        , black_(MakePiece(Rgb(40, 36, 30)))
    {
        for (int s = 0; s < 64; ++s) {
            bool light = ((s % 8) + (s / 8)) % 2 == 0;
            squares_.Fill(Rect::FromSize(PiecePlace(s) - Point{3, 3}, {SquareSize, SquareSize}),
                light ? Rgb(232, 208, 160) : Rgb(160, 112, 72));
        }
    }

    // One drag step drawn now, as the board view does: the squares behind the piece's
    // old place come back from the picture of the bare board, the piece goes over the
    // new place.
    void DragTo(Point p)
    {
        Surface s = GetSurface();
        Rect old = Rect::FromSize(drag_, {PieceSize, PieceSize});
        s.Copy(old, squares_.Picture(), old.TopLeft());
        Rect now = Rect::FromSize(p, {PieceSize, PieceSize});
        s.Copy(now, squares_.Picture(), now.TopLeft());
        s.Blend(now, white_.Ref(), {0, 0, PieceSize, PieceSize}, 255, AlphaMode::PerPixel);
        drag_ = p;
    }

protected:
    void OnPaint(Surface& s, const Rect&) override
    {
        s.Copy(ClientRect(), squares_.Picture(), {0, 0});
        for (int sq = 0; sq < 64; ++sq) {
            if (sq >= 16 && sq < 48)
                continue;
            const Bitmap& piece = sq < 16 ? black_ : white_;
            s.Blend(Rect::FromSize(PiecePlace(sq), {PieceSize, PieceSize}), piece.Ref(),
                {0, 0, PieceSize, PieceSize}, 255, AlphaMode::PerPixel);
        }
    }

private:
    MemorySurface squares_;
    Bitmap white_;
    Bitmap black_;
    Point drag_{0, 0};
};

class Clock : public Window {
protected:
    void OnPaint(Surface& s, const Rect&) override
    {
        s.Fill(ClientRect(), Rgb(20, 20, 24));
        s.SetInkColor(Rgb(230, 230, 230));
        s.SetBackgroundMode(BackgroundMode::Transparent);
        char text[16];
        std::snprintf(text, sizeof text, "0:%02d:%02d", ticks_ / 60 % 60, ticks_ % 60);
        DrawTextLine(s, 8, 6, text);
    }
    void OnTimer(std::uint32_t) override
    {
        ++ticks_;
        Invalidate(false);
    }

private:
    int ticks_ = 0;
};

class Face : public Window {
protected:
    void OnPaint(Surface& s, const Rect&) override
    {
        for (int y = 0; y < 600; y += 4)
            s.Fill({0, y, 800, y + 4}, Rgb(30 + y / 8, 50 + y / 10, 70));
    }
};

class Quitter : public Window {
protected:
    void OnTimer(std::uint32_t) override { PostQuit(0); }
};

int Child(int idleSeconds)
{
    const char* spawned = std::getenv("PRESENT_BENCH_SPAWN_NS");
    std::int64_t start = spawned ? std::atoll(spawned) : MonotonicNs();
    if (!StartPlatform(BackendKind::Sdl))
        return 2;
    Rect desktop = DesktopRect();
    Window desk;
    Face face;
    Board board;
    Clock clock;
    desk.SetBackground(Rgb(0, 0, 0));
    Rect faceRect =
        Rect::FromSize({(desktop.Width() - 800) / 2, (desktop.Height() - 600) / 2}, {800, 600});
    if (!desk.Create(nullptr, desktop, style::Visible, 0, "Pallomar present bench") ||
        !face.Create(&desk, faceRect, style::Child | style::Visible) ||
        !board.Create(&face, Rect::FromSize({40, 48}, {504, 504}), style::Child | style::Visible) ||
        !clock.Create(&face, Rect::FromSize({600, 48}, {150, 32}), style::Child | style::Visible))
        return 2;
    ProcessPending();
    PresentNow();
    double startupMs = static_cast<double>(MonotonicNs() - start) / 1e6;
    long rssKb = ResidentKb();
    std::string gl = GlLibraries();

    // Drag steps: the piece moves 3 pixels a step along the board's diagonal and back.
    std::vector<double> steps;
    for (int i = 0; i < 3000; ++i) {
        int k = i % 300;
        int d = k < 150 ? k * 3 : (300 - k) * 3;
        std::int64_t t0 = MonotonicNs();
        board.DragTo({d, d});
        PresentNow();
        steps.push_back(static_cast<double>(MonotonicNs() - t0) / 1e6);
    }
    std::sort(steps.begin(), steps.end());
    double mean = 0;
    for (double s : steps)
        mean += s;
    mean /= static_cast<double>(steps.size());

    double idleCpu = -1;
    if (idleSeconds > 0) {
        board.Invalidate();
        ProcessPending();
        PresentNow();
        clock.StartTimer(1, 1000);
        Quitter quitter;
        quitter.Create(nullptr, {0, 0, 1, 1}, 0);
        quitter.StartTimer(1, static_cast<std::uint32_t>(idleSeconds * 1000 + 100));
        double cpu0 = CpuSeconds();
        std::int64_t wall0 = MonotonicNs();
        RunLoop();
        idleCpu = (CpuSeconds() - cpu0) / (static_cast<double>(MonotonicNs() - wall0) / 1e9) * 100;
    }
    std::printf("%.2f %ld %.4f %.4f %.4f %.4f %s scale=%s\n", startupMs, rssKb, mean,
        steps[steps.size() / 2], steps[steps.size() * 99 / 100], idleCpu, gl.c_str(),
        ScaleText(DisplayScalePercent()).c_str());
    StopPlatform();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return Child(argc >= 3 ? std::atoi(argv[2]) : 0);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
            "present_bench needs a display (e.g. xvfb-run -s \"-screen 0 "
            "1024x768x24\" present_bench)\n");
        return 2;
    }
    int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    int idle = argc >= 3 ? std::max(0, std::atoi(argv[2])) : 10;
    std::printf("%-4s %10s %8s %10s %10s %10s %8s  %s\n", "run", "start ms", "RSS MB", "drag mean",
        "drag med", "drag p99", "idle %", "GL libraries");
    for (int run = 0; run < runs; ++run) {
        int fds[2];
        if (pipe(fds) != 0)
            return 2;
        std::vector<char> exe(4096);
        ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        if (n <= 0)
            return 2;
        exe[static_cast<std::size_t>(n)] = 0;
        std::string idleArg = std::to_string(run == 0 ? idle : 0);
        char child[] = "--child";
        char* args[] = {exe.data(), child, idleArg.data(), nullptr};
        std::vector<std::string> envStrings{"PRESENT_BENCH_SPAWN_NS="};
        for (char** e = environ; *e; ++e)
            envStrings.emplace_back(*e);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = -1;
        // The clock starts as late as it can: the child's start-up counts from here.
        envStrings[0] += std::to_string(MonotonicNs());
        std::vector<char*> envp;
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int failed = posix_spawn(&pid, exe.data(), &actions, nullptr, args, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string out;
        char buf[512];
        for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(got));
        close(fds[0]);
        int status = 0;
        if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        double startup = 0, mean = 0, median = 0, p99 = 0, idleCpu = 0;
        long rss = 0;
        char gl[400] = "", scale[32] = "";
        std::sscanf(out.c_str(), "%lf %ld %lf %lf %lf %lf %399s %31s", &startup, &rss, &mean,
            &median, &p99, &idleCpu, gl, scale);
        char idleText[16] = "-";
        if (idleCpu >= 0)
            std::snprintf(idleText, sizeof idleText, "%.3f", idleCpu);
        std::printf("%-4d %10.1f %8.1f %10.3f %10.3f %10.3f %8s  %s %s\n", run + 1, startup,
            static_cast<double>(rss) / 1024.0, mean, median, p99, idleText, gl, scale);
    }
    return 0;
}
