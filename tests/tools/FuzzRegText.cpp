// Any bytes as an import file: the parser never crashes or overruns, a refusal always names
// the line, and what an accepted file leaves in the store exports to a text that imports back
// to the same store. The same bytes as a stored value (a name, a type and data cut from them,
// set through the registry calls): its export imports back to the same name, type and bytes.
//
// The store lives in a private folder on tmpfs and starts empty for every input.

#include "platform/store/Registry.h"
#include "tools/vondra-reg/RegText.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// A fresh, empty store for this input.
void EmptyStore() {
    static std::string folder;
    if (folder.empty()) {
        char name[] = "/dev/shm/vondra-fuzz-XXXXXX";
        Check(mkdtemp(name) != nullptr);
        folder = name;
        setenv("XDG_CONFIG_HOME", name, 1);
    }
    std::filesystem::remove_all(folder + "/vondra");
}

// Stores `bytes` as a value: an odd first byte makes it a REG_SZ of the bytes with a
// terminating zero added, an even one the type of that number with the bytes as they are; the
// bytes up to the first '=', line break or zero (at most 300) name it, under the key
// Fuzz\Value.
void StoreValue(const std::string& bytes) {
    const bool text = bytes.empty() || (bytes[0] & 1);
    const DWORD type = text ? REG_SZ : static_cast<BYTE>(bytes[0]);
    const std::string data = text ? bytes + '\0' : bytes;
    const std::string name =
        bytes.substr(0, std::min<std::size_t>(bytes.find_first_of(std::string("=\r\n\0", 4)), 300));
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, "Fuzz\\Value", &key) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// The export of the current store imports into an empty one as the same store.
void CheckRoundTrip() {
    std::vector<store::StoredKey> before;
    Check(store::ReadTree(&before) == ERROR_SUCCESS);
    std::string error;
    const auto exported = regtool::ExportStore(&error);
    Check(exported.has_value());
    const auto again = regtool::ParseRegText(*exported, &error);
    Check(again.has_value());
    EmptyStore();
    Check(regtool::Apply(*again, &error));
    Check(regtool::ExportStore() == exported);
    std::vector<store::StoredKey> after;
    Check(store::ReadTree(&after) == ERROR_SUCCESS);
    Check(after.size() == before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        Check(after[k].path == before[k].path && after[k].values.size() == before[k].values.size());
        for (std::size_t v = 0; v < before[k].values.size(); ++v)
            Check(after[k].values[v].name == before[k].values[v].name &&
                  after[k].values[v].type == before[k].values[v].type &&
                  after[k].values[v].data == before[k].values[v].data);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EmptyStore();
    StoreValue(text);
    CheckRoundTrip();
    std::string error;
    auto ops = regtool::ParseRegText(text, &error);
    if (!ops) {
        Check(error.rfind("line ", 0) == 0);
        return 0;
    }
    EmptyStore();
    if (!regtool::Apply(*ops, &error))
        return 0; // the store may refuse a name or path; the parse was still sound
    CheckRoundTrip();
    return 0;
}
