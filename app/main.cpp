// Pagewren: a small diary. Everything happens in the app library; this is
// only the program entry.
#include "app/diary_app.h"
#include "app/single_instance.h"
#include "app/window_system.h"
#include "ui/main_window.h"

int main(int argc, char** argv)
{
    // Outside a desktop session this ends with a line saying so.
    const auto application = pagewren::makeApplication(argc, argv);
    // One diary per folder: a second start brings the running one's window
    // to the front and ends before it reads or writes anything.
    pagewren::SingleInstance instance;
    if (!instance.claim() && instance.askRunningToShow())
        return 0;
    pagewren::DiaryApplication diary;
    instance.setShowRequestHandler([&diary] { diary.mainWindow().ShowFromTray(); });
    return diary.run();
}
