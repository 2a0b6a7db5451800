// Pagewren: a small diary. Everything happens in the app library; this is
// only the program entry.
#include "app/diary_app.h"

int main(int argc, char** argv)
{
    pagewren::PagewrenApplication application(argc, argv);
    pagewren::DiaryApplication diary;
    return diary.run();
}
