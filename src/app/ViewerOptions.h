#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvek {

// Command line of orvek-viewer. Without arguments the viewer runs as always.
struct ViewerOptions {
    enum class Action { Run, ShowVersion, ShowHelp };
    Action action = Action::Run;
    QString configDir; // --config-dir; empty: the folder chosen by ChooseConfigFolder
};

struct ViewerOptionsResult {
    std::optional<ViewerOptions> options;
    QString error; // one line, when options is empty
};

// Parses the arguments (without the program name).
ViewerOptionsResult ParseViewerOptions(const QStringList &arguments);

QString ViewerUsageText();
QString ViewerVersionText(); // "orvek-viewer 1.0.6"

} // namespace orvek
