/*
 * Runs the batch from the command line. It forces Qt's offscreen platform and supplies a private
 * runtime directory when none is set. It then hands runBatch the parsed arguments without the
 * program name, the current directory, the output streams, whether stderr is a terminal and a
 * factory of Qt canvases; runBatch's result becomes the exit code.
 */
#include "commands/batch_run.h"
#include "pictures/qt_canvas.h"

#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <string>
#include <cstdlib>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[])
{
    // The batch shows no window: its pictures are drawn off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // mkdtemp replaces the six X's in place, so the template has to be a writable array rather
        // than a string literal.
        char runtime[] = "/tmp/tolvar-runtime-XXXXXX";
        if (mkdtemp(runtime))
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto canvases = [](int width, int height) -> std::unique_ptr<tolvar::Canvas> {
        return std::make_unique<tolvar::QtCanvas>(width, height);
    };
    std::error_code ec;
    const std::filesystem::path workDir = std::filesystem::current_path(ec);
    // Exit code 2 when the current directory cannot be read, before any batch work starts.
    if (ec) {
        std::cerr << "tolvar-batch: the working directory cannot be used: " << ec.message() << "\n";
        return 2;
    }
    return tolvar::runBatch(tolvar::parseBatchArguments(args), workDir, std::cout, std::cerr,
                            isatty(STDERR_FILENO) != 0, canvases);
}
