// Keys for a KWin session, which takes none over the virtual-keyboard
// protocol: KWin's own fake-input protocol, as a US keyboard would send them.
//   pagewren_kwin_keys key COMBINATION...   "ctrl+s", "shift+Tab", "Return"
//   pagewren_kwin_keys type TEXT            printable ASCII
// WAYLAND_DISPLAY names the compositor.

#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by announced() during the first roundtrip in main() and used by send(); null means that no
// suitable interface was offered.
org_kde_kwin_fake_input* fakeInput = nullptr;

void announced(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    // Binds exactly version 4, the first with keyboard keys, even when the compositor offers a
    // newer one.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

// Does nothing, but has to exist: libwayland aborts when an event arrives for an empty listener
// entry.
void removed(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{announced, removed};

// A Linux input event code, and whether Shift must be held to get the character on a US layout.
struct Key {
    uint32_t code;
    bool shift;
};

// Relies on the key codes running on without gaps along each keyboard row. For 'D', the lower-case
// 'd' is at index 2 of the third row, so the code is KEY_A + 2, which is KEY_D, with shift set. A
// character in neither the rows nor the map, such as '@', has no key.
std::optional<Key> keyOfCharacter(char c)
{
    static const char* const kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint32_t kFirst[] = {KEY_1, KEY_Q, KEY_A, KEY_Z};
    static const std::map<char, Key> kOthers{
        {' ', {KEY_SPACE, false}},     {'.', {KEY_DOT, false}},         {',', {KEY_COMMA, false}},
        {'-', {KEY_MINUS, false}},     {'\'', {KEY_APOSTROPHE, false}}, {'/', {KEY_SLASH, false}},
        {';', {KEY_SEMICOLON, false}}, {'=', {KEY_EQUAL, false}},       {'!', {KEY_1, true}},
        {'?', {KEY_SLASH, true}},      {':', {KEY_SEMICOLON, true}},    {'_', {KEY_MINUS, true}},
        {'\n', {KEY_ENTER, false}},    {'\t', {KEY_TAB, false}}};
    const bool upper = c >= 'A' && c <= 'Z';
    const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
    // strchr() also finds the terminating zero, so a zero character has to be ruled out or it
    // would count as a key past the row's end.
    for (size_t row = 0; row < 4; ++row)
        if (const char* at = std::strchr(kRows[row], lower); at != nullptr && lower != '\0')
            return Key{kFirst[row] + static_cast<uint32_t>(at - kRows[row]), upper};
    auto it = kOthers.find(c);
    if (it == kOthers.end())
        return std::nullopt;
    return it->second;
}

std::optional<uint32_t> keyOfName(const std::string& name)
{
    static const std::map<std::string, uint32_t> kNames{
        {"ctrl", KEY_LEFTCTRL},  {"shift", KEY_LEFTSHIFT}, {"alt", KEY_LEFTALT},
        {"super", KEY_LEFTMETA}, {"Return", KEY_ENTER},    {"Tab", KEY_TAB},
        {"space", KEY_SPACE},    {"Escape", KEY_ESC},      {"BackSpace", KEY_BACKSPACE},
        {"Delete", KEY_DELETE},  {"Up", KEY_UP},           {"Down", KEY_DOWN},
        {"Left", KEY_LEFT},      {"Right", KEY_RIGHT},     {"Home", KEY_HOME},
        {"End", KEY_END}};
    auto it = kNames.find(name);
    if (it != kNames.end())
        return it->second;
    // A single character counts only if it needs no Shift: "s" is a key, while "S" and "?" are
    // refused and must be spelled with "shift+". Longer names are matched with their exact case.
    if (name.size() == 1)
        if (auto key = keyOfCharacter(name[0]); key && !key->shift)
            return key->code;
    return std::nullopt;
}

// Each press or release reaches the compositor on its own, a little apart,
// as a hand would send them.
void send(wl_display* display, uint32_t code, bool down)
{
    org_kde_kwin_fake_input_keyboard_key(
        fakeInput, code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // Sends the request and waits until the compositor has handled it, so events are not bunched
    // together.
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "key") != 0 && std::strcmp(argv[1], "type") != 0)) {
        std::fprintf(stderr, "usage: %s key COMBINATION... | type TEXT\n", argv[0]);
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no Wayland compositor to connect to\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    // The registry's announcements are delivered during this roundtrip, so fakeInput can be judged
    // only after it.
    wl_display_roundtrip(display);
    if (fakeInput == nullptr) {
        std::fprintf(stderr, "the compositor offers no fake input with keys (version 4)\n");
        return 1;
    }
    // Has to come before the first key, as KWin ignores fake input from a client that has not
    // authenticated.
    org_kde_kwin_fake_input_authenticate(fakeInput, "pagewren tests", "keys for the diary");
    wl_display_roundtrip(display);

    if (std::strcmp(argv[1], "type") == 0) {
        // Each character is looked up just before it is sent, so the text ahead of an unknown one
        // has already been typed when the program exits with 1.
        for (const char* c = argv[2]; *c != '\0'; ++c) {
            const std::optional<Key> key = keyOfCharacter(*c);
            if (!key) {
                std::fprintf(stderr, "no key for '%c'\n", *c);
                return 1;
            }
            // Shift is pressed and released around each character by itself: "Hi" sends Shift
            // down, h down, h up, Shift up, i down, i up.
            if (key->shift)
                send(display, KEY_LEFTSHIFT, true);
            send(display, key->code, true);
            send(display, key->code, false);
            if (key->shift)
                send(display, KEY_LEFTSHIFT, false);
        }
    } else {
        for (int i = 2; i < argc; ++i) {
            // Codes in the order written; the whole combination is resolved before anything is
            // pressed, so an unknown name leaves no key of it held down.
            std::vector<uint32_t> held;
            std::string rest = argv[i];
            for (;;) {
                // Cuts off the part before the first plus: "ctrl+shift+s" yields "ctrl", then
                // "shift", then "s". A plus at the very end does not split, so "ctrl+" is looked
                // up whole and refused as unknown.
                const auto plus = rest.find('+');
                const std::string name = plus == std::string::npos || plus + 1 == rest.size()
                                             ? rest
                                             : rest.substr(0, plus);
                const std::optional<uint32_t> code = keyOfName(name);
                if (!code) {
                    std::fprintf(stderr, "unknown key \"%s\"\n", name.c_str());
                    return 1;
                }
                held.push_back(*code);
                // The name used up all that was left, so this was the last part.
                if (name.size() == rest.size())
                    break;
                rest.erase(0, plus + 1);
            }
            for (uint32_t code : held)
                send(display, code, true);
            // Released in reverse, so the modifiers, written first, stay down until the main key
            // is up.
            for (auto it = held.rbegin(); it != held.rend(); ++it)
                send(display, *it, false);
        }
    }
    wl_display_disconnect(display);
    return 0;
}
