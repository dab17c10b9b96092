/*
 * Registers the menu file type with the shell: an extension key naming a class, the class's
 * description, its open verb and command, and its icon. cRegistry carries root, section, value
 * name and value type between calls. SetClassValue writes each value under the classes root and
 * then under the machine's classes subkey. RegisterMenuFileType tries this machine-wide set first.
 * If any write fails, it repeats the same writes under the current user's classes, and it tells
 * the shell only when one of the two succeeded.
 */
#include "shell/association.h"

#include <utility>

#include "win/errors.h"

namespace shell {

namespace {

std::string Joined(std::string_view a, std::string_view b) {
    return std::string(a) + std::string(b);
}

// Only spaces are stripped, not tabs or other blanks.
std::string_view WithoutBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The icon of the class: `RegCreateKey` of the class, then its "DefaultIcon" subkey (created as
// needed) and its default value, under HKEY_CLASSES_ROOT only. Answers whether it was written.
bool WriteClassIcon(Registry& registry, RegRoot root, std::string_view classKey, std::string_view icon) {
    // The class key is created before its subkey; when it cannot be, no icon write is tried.
    const auto classOpened = registry.CreateKey(root, classKey);
    if (!classOpened) return false;
    const auto iconKey = registry.CreateKey(root, Joined(classKey, "\\DefaultIcon"));
    return iconKey && registry.SetString(*iconKey, "", icon);
}

// The user's own classes, for a user whom the machine's classes refuse: the same extension,
// class, verb, command and icon, in the same order, up to the first write that fails.
bool RegisterForUser(Registry& registry, std::string_view exePath, std::string_view icon) {
    // A fresh cRegistry on the same registry, fixed to the current user's root and to string
    // values; only its section changes between the writes below.
    cRegistry user(registry);
    user.ClassKey = RegRoot::CurrentUser;
    user.ValueType = kStringValueType;
    const std::string classKey = Joined(kClassesSubkey, kMenuFileClass);
    const std::pair<std::string, std::string> writes[] = {
        {Joined(kClassesSubkey, Joined(".", kMenuFileExtension)), std::string(kMenuFileClass)},
        {classKey, std::string(kMenuFileClassDescription)},
        {classKey + "\\shell\\open", std::string(kOpenVerbText)},
        {classKey + "\\shell\\open\\command", OpenCommand(exePath)},
    };
    for (const auto& [section, text] : writes) {
        user.SectionKey = section;
        // The first failing write ends this with false, and the writes before it stay in the
        // registry.
        if (!user.Value(text)) return false;
    }
    win::IgnoreFailure(WriteClassIcon(registry, RegRoot::CurrentUser, classKey, icon));  // as for the machine
    return true;
}

}  // namespace

bool NeedsExpansion(std::string_view text) {
    const auto first = text.find('%');
    // True only when a second '%' stands at least two places after the first, so that some text
    // lies between them. "%1" and "%%" are false, while "%SystemRoot%\x" is true. The open
    // command, with its single %1, is therefore written as a plain string.
    return first != std::string_view::npos && text.find('%', first + 2) != std::string_view::npos;
}

bool cRegistry::Value(std::string_view text) {
    // Only the string case is ever written.
    if (ValueType != kStringValueType) return false;
    // Opens or creates ClassKey\SectionKey. The text goes under ValueKey, with its type chosen by
    // NeedsExpansion.
    const auto key = registry_.CreateKeyToSetValues(ClassKey, SectionKey);
    if (!key) return false;
    return NeedsExpansion(text) ? registry_.SetExpandableString(*key, ValueKey, text)
                                : registry_.SetString(*key, ValueKey, text);
}

bool cRegistry::SetClassValue(std::string_view text) {
    // The section is saved because the machine write rewrites it. That write runs only after the
    // classes-root write succeeded. SectionKey is restored either way, while ClassKey stays at the
    // last root tried. For section ".x", the writes go to ClassesRoot\.x and then to LocalMachine
    // under kClassesSubkey followed by ".x".
    const std::string section = SectionKey;
    ClassKey = RegRoot::ClassesRoot;
    bool written = Value(text);
    if (written) {
        ClassKey = RegRoot::LocalMachine;
        SectionKey = Joined(kClassesSubkey, section);
        written = Value(text);
    }
    SectionKey = section;
    return written;
}

std::string QuotedExePath(std::string_view sExePath) {
    // Outer spaces are dropped, then a quote is added at each end lacking one. "  C:\a b\m.exe "
    // becomes "\"C:\a b\m.exe\"", and an already quoted path is unchanged.
    std::string quoted(WithoutBlanks(sExePath));
    if (quoted.empty() || quoted.front() != '"') quoted.insert(quoted.begin(), '"');
    if (quoted.back() != '"') quoted.push_back('"');
    return quoted;
}

std::string OpenCommand(std::string_view sExePath) {
    // For C:\p\m.exe this gives "C:\p\m.exe" /f"%1".
    return QuotedExePath(sExePath) + " /f\"%1\"";
}

std::string ExecutablePath(std::string_view programFolder, std::string_view exeBaseName) {
    // Folder "C:\p" and base "m" give C:\p\m.exe.
    return std::string(programFolder) + "\\" + std::string(exeBaseName) + ".exe";
}

bool cRegistry::CreateEXEAssociation(std::string_view sExePath, std::string_view sClassName,
                                     std::string_view sClassDescription, std::string_view sAssociation,
                                     std::string_view sOpenMenuText) {
    ValueType = kStringValueType;
    // An empty value name makes each write set its key's default value. The four writes run in
    // order and stop at the first failure, leaving the earlier ones in place.
    ValueKey.clear();
    SectionKey = Joined(".", sAssociation);
    if (!SetClassValue(sClassName)) return false;
    SectionKey = std::string(sClassName);
    if (!SetClassValue(sClassDescription)) return false;
    SectionKey = Joined(sClassName, "\\shell\\open");
    // An empty menu text falls back to kOpenVerbText.
    if (!SetClassValue(sOpenMenuText.empty() ? kOpenVerbText : sOpenMenuText)) return false;
    SectionKey = Joined(sClassName, "\\shell\\open\\command");
    return SetClassValue(OpenCommand(sExePath));
}

AssociationResult RegisterMenuFileType(Registry& registry, std::string_view programFolder,
                                       std::string_view exeBaseName, const std::function<void()>& notifyShell) {
    const std::string exePath = ExecutablePath(programFolder, exeBaseName);
    // The icon name is appended to the folder as it stands, with no separator added here.
    const std::string icon = Joined(programFolder, kMenuFileIcon);
    AssociationResult result = AssociationResult::Machine;
    cRegistry classes(registry);
    // Any failed machine write, even after earlier ones succeeded, sends the whole set to the
    // current user's classes.
    if (classes.CreateEXEAssociation(exePath, kMenuFileClass, kMenuFileClassDescription, kMenuFileExtension,
                                     kOpenVerbText)) {
        // A class without its icon still opens its files.
        win::IgnoreFailure(WriteClassIcon(registry, RegRoot::ClassesRoot, kMenuFileClass, icon));
    } else if (RegisterForUser(registry, exePath, icon)) {
        result = AssociationResult::PerUser;
    } else {
        // When both attempts fail, the shell is not notified.
        return AssociationResult::None;
    }
    if (notifyShell) notifyShell();
    return result;
}

}  // namespace shell
