#pragma once

#include "app/StartupServices.h"

class CodePage;
class FileSystem;
class KeptBindings;
class MessageBoxes;
class PackageReader;
class RowList;
class Trainer;

inline constexpr int kIconUnreachable = 131;
inline constexpr int kIconReachable = 133;

// The list's image list with its two state icons, at the display's scale.
void prepareImages(Trainer& trainer, ListSetup& list);
// The three columns "Название", "Состояние" and "Горячая клавиша", filling the
// client width, at the display's scale.
void prepareColumns(ListSetup& list);

// Everything the startup sequence works with.
struct StartupContext {
    Trainer& trainer;
    RowList& rows;          // the main window's list
    ListSetup& listSetup;   // the same list's columns and icons
    MessageBoxes& dialogBoxes; // message boxes owned by the main window
    FileSystem& files;
    PackageReader& package;
    StartupHost& host;
    const CodePage& codePage; // the ANSI code page of the archive's texts
    KeptBindings* keptBindings = nullptr; // the player's bindings of earlier runs; none kept when null
};

// Turns the bare main window into a running trainer: extracts and loads the
// archive, shows the rows and the trainer's information, and starts the
// keyboard and the background threads. False when the trainer did not start.
[[nodiscard]] bool startTrainer(StartupContext& context);
