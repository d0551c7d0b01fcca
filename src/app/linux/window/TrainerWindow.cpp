#include "app/linux/window/TrainerWindow.h"

#include "app/RowFacts.h"
#include "app/TrainerView.h"
#include "app/linux/window/WindowDrawing.h"
#include "app/linux/window/X11Desktop.h"
#include "app/window/HotkeyEditor.h"
#include "app/window/HotkeyFeedback.h"
#include "app/window/TrainerWindowActions.h"
#include "app/window/WindowLayout.h"
#include "app/window/WindowModel.h"
#include "common/ThreadName.h"
#include "common/TickClock.h"
#include "input/PadPoller.h"
#include "input/linux/SdlSubsystems.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// A packaged font with Cyrillic letters (fonts-dejavu-core).
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 16.0f;
// How often the window looks at the trainer while nothing else wakes it.
constexpr uint32_t kLookMs = 100;
// ImGui settles a change over a few frames (a click, a popup's size).
constexpr int kFramesPerChange = 3;

struct DestroyWindow {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct DestroyRenderer {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// Dear ImGui's context and its two SDL backends, ended in reverse.
class ImGuiSession {
public:
    ImGuiSession(SDL_Window* window, SDL_Renderer* renderer, float scale) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // nothing written beside the player's files
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui::GetStyle().ScaleAllSizes(scale);
        ImFontGlyphRangesBuilder glyphs;
        glyphs.AddRanges(io.Fonts->GetGlyphRangesCyrillic()); // Latin too
        static const ImWchar kPunctuation[] = {0x2000, 0x206F, 0x2100, 0x214F, 0}; // dashes, quotes, №
        glyphs.AddRanges(kPunctuation);
        glyphs.AddText("✔✘"); // the list's tick and cross
        glyphs.BuildRanges(&ranges_);
        if (std::filesystem::exists(kFont)) {
            io.Fonts->AddFontFromFileTTF(kFont, kFontPixels * scale, nullptr, ranges_.Data);
        } else {
            ImFontConfig config;
            config.SizePixels = kFontPixels * scale;
            io.Fonts->AddFontDefault(&config); // Latin only: Russian texts show as boxes
        }
        ImGui_ImplSDL2_InitForSDLRenderer(window);
        ImGui_ImplSDLRenderer_Init(renderer);
    }
    ~ImGuiSession() {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;

private:
    ImVector<ImWchar> ranges_; // must live as long as the font atlas
};

// A key of the keyboard as the controller's intent, where it means one.
std::optional<WindowIntent> keyIntent(SDL_Keycode key) {
    switch (key) {
    case SDLK_UP: return WindowIntent::Up;
    case SDLK_DOWN: return WindowIntent::Down;
    case SDLK_LEFT: return WindowIntent::Left;
    case SDLK_RIGHT: return WindowIntent::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return WindowIntent::Press;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE: return WindowIntent::Back;
    case SDLK_DELETE: return WindowIntent::Erase;
    default: return std::nullopt;
    }
}

} // namespace

TrainerWindow::TrainerWindow(WindowServices services, std::function<void()> closed)
    : services_(services), closed_(std::move(closed)), thread_([this](std::stop_token stop) { run(stop); }) {}

TrainerWindow::~TrainerWindow() {
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<std::string> TrainerWindow::problem() {
    if (!answer_) {
        answer_ = openedAnswer_.get();
    }
    return *answer_;
}

void TrainerWindow::run(const std::stop_token& stop) {
    nameCurrentThread("window");
    bool told = false;
    auto tell = [&](std::optional<std::string> problem) {
        if (!told) {
            told = true;
            opened_.set_value(std::move(problem));
        }
    };
    try {
        // A trainer's window is an ordinary one: the compositor stays on and the screen saver may run.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_APP_NAME, "trainer-run");
        const SdlSubsystems video(SDL_INIT_VIDEO);
        if (!video.held()) {
            tell(std::string("no window: ") + SDL_GetError());
            return;
        }
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
            usable = SDL_Rect{};
        }
        const WindowLayout layout = chooseLayout(usable.w, usable.h, desktopScale().value_or(1.0f), underGamescope());
        const std::unique_ptr<SDL_Window, DestroyWindow> window(
            SDL_CreateWindow("trainer-run", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout.width, layout.height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
        if (!window) {
            tell(std::string("no window: ") + SDL_GetError());
            return;
        }
        // Before it is shown: gamescope reads the property when the window is mapped.
        if (const auto game = steamGameOf()) {
            (void)markAsGameWindow(window.get(), *game);
        }
        const std::unique_ptr<SDL_Renderer, DestroyRenderer> renderer(SDL_CreateRenderer(window.get(), -1, 0));
        if (!renderer) {
            tell(std::string("no renderer for the window: ") + SDL_GetError());
            return;
        }
        const ImGuiSession imgui(window.get(), renderer.get(), layout.scale);

        HotkeyEditor hotkeys(services_.trainer, services_.kept, services_.keyboard, services_.view, services_.pads,
                             services_.clock, "trainer-run");
        TrainerWindowActions actions(services_.control, services_.view, hotkeys);
        WindowModel model(actions);
        WindowDrawing drawing;
        PadPoller pads(services_.pads);
        SDL_ShowWindow(window.get());
        tell(std::nullopt);

        std::string title;
        uint64_t drawnModel = ~uint64_t{0};
        std::optional<std::string> drawnNotice;
        int frames = kFramesPerChange;
        bool focused = false;
        while (!stop.stop_requested()) {
            const uint32_t now = services_.clock.now();
            uint32_t wait = kLookMs;
            if (const auto due = pads.msUntilDue(now); due && focused) {
                wait = std::min(wait, *due);
            }
            SDL_Event event;
            bool woken = frames == 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(wait)) != 0 : SDL_PollEvent(&event) != 0;
            bool close = false;
            while (woken) {
                ImGui_ImplSDL2_ProcessEvent(&event);
                frames = kFramesPerChange;
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                    close = true;
                } else if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                                             event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
                    focused = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    services_.feedback.windowFocused(focused);
                } else if (event.type == SDL_KEYDOWN && !ImGui::GetIO().WantTextInput) {
                    if (const auto intent = keyIntent(event.key.keysym.sym)) {
                        model.intent(*intent);
                    }
                }
                woken = SDL_PollEvent(&event) != 0;
            }
            if (close) {
                closed_();
                break;
            }
            const uint32_t later = services_.clock.now();
            if (focused && pads.msUntilDue(later) == 0u) {
                // Only while the window has the focus: otherwise the buttons are the game's.
                model.pad(pads.read(later), later);
            }
            model.update(services_.view.state(), readRows(services_.trainer));
            if (model.title() != title) {
                title = model.title();
                SDL_SetWindowTitle(window.get(), title.c_str());
            }
            const std::optional<std::string> notice = services_.feedback.line(later);
            if (model.version() != drawnModel || notice != drawnNotice) {
                frames = kFramesPerChange;
            }
            if (frames == 0) {
                continue;
            }
            --frames;
            drawnModel = model.version();
            drawnNotice = notice;
            ImGui_ImplSDLRenderer_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window.get(), &width, &height);
            WindowLayout shown = layout;
            shown.width = width;
            shown.height = height;
            drawing.draw(model, shown, notice);
            ImGui::Render();
            SDL_SetRenderDrawColor(renderer.get(), 30, 30, 34, 255);
            SDL_RenderClear(renderer.get());
            ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
            SDL_RenderPresent(renderer.get());
        }
    } catch (...) {
        // Nothing may leave a thread's entry point; the window closes as it unwinds.
        tell(std::string("the window could not be made"));
    }
    tell(std::string("the window has closed"));
}
