// Times Velmora's start-up on Qt, up to the first paint of the main window, against the least
// any program must do for such a window: a bare frameless window of the same size, shown
// until its first paint. Prints the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "forms/form_qt.h"
#include "forms/toolkit_qt.h"
#include "settings/ini_settings_store_qt.h"
#include "ui/file_picker_qt.h"
#include "ui/main_window.h"
#include "window/window_api_qt.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the window it watches has finished its first paint; whatever the event loop
// does after that moment is not start-up.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget* window) { window->installEventFilter(this); }
    // Seconds from `start` to the end of the first paint.
    double Wait(Clock::time_point start) {
        while (!painted_) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return std::chrono::duration<double>(*painted_ - start).count();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted_) return false;
        // Paint now, then note the time, and tell the widget it has been painted.
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        painted_ = Clock::now();
        return true;
    }

private:
    std::optional<Clock::time_point> painted_;
};

void BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window.setFixedSize(439, 255);
        FirstPaint paint(&window);
        window.show();
        state.SetIterationTime(paint.Wait(start));
    }
}

void VelmoraMainWindow(benchmark::State& state) {
    // A start as the program makes it: its own toolkit, the real settings file, the window.
    QtFilePicker picker;
    QtWindowApi windowApi;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        IniSettingsStore settings;
        forms::QtToolkit toolkit;
        MainWindow main(toolkit, windowApi, settings, picker, [](auto) {});
        FirstPaint paint(forms::WidgetOf(main.Form()));
        main.Start();
        state.SetIterationTime(paint.Wait(start));
    }
}

BENCHMARK(BareWindow)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseManualTime()->Repetitions(7);
BENCHMARK(VelmoraMainWindow)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->UseManualTime()
    ->Repetitions(7);

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The median of the repetitions where there are several: one slow start of the X
        // server should not decide the figure.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !times_.count(run.run_name.str())))
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio() const {
        double bare = 0, velmora = 0;
        for (const auto& [name, time] : times_) {
            if (name.rfind("BareWindow", 0) == 0) bare = time;
            if (name.rfind("VelmoraMainWindow", 0) == 0) velmora = time;
        }
        if (bare > 0 && velmora > 0)
            std::printf("main window/bare window to first paint: %.3f\n", velmora / bare);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
}
