// Pagewren: a small diary. Everything happens in the app library; this is
// only the program entry.
#include "app/diary_app.h"
#include "app/single_instance.h"
#include "app/window_system.h"
#include "ui/windows/main_window.h"

int main(int argc, char** argv)
{
    // Taken before Qt starts, which keeps the X11 one for itself.
    const std::string activationToken = pagewren::activationTokenFromEnvironment();
    // Outside a desktop session this ends with a line saying so.
    const auto application = pagewren::makeApplication(argc, argv);
    // One diary per folder, decided before any file of the diary is read: a
    // later start brings the running one's window to the front and ends.
    const auto instance = pagewren::SingleInstance::forThisProcess();
    if (const auto status = pagewren::handOverToRunningDiary(*instance, activationToken))
        return *status;
    pagewren::DiaryApplication diary;
    instance->setShowRequestHandler(
        [&diary](const std::string& token) { diary.bringForward(token); });
    return diary.run();
}
