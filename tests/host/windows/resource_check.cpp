// Reads the resources of the built host executable the way Windows does: the icon 101 (one
// 256 x 256 PNG image), the manifest and the version information.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int failures = 0;

void check(bool condition, const char *what)
{
    std::printf("%s %s\n", condition ? "ok  " : "FAIL", what);
    if (!condition)
        ++failures;
}

std::string resourceText(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    const auto *data = static_cast<const char *>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
}

std::wstring versionString(const std::wstring &path, const wchar_t *name)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::string block(size, '\0');
    if (!size || !GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return {};
    wchar_t *value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return {};
    return value;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::printf("usage: resource_check PATH_TO_EXE\n");
        return 2;
    }
    const std::wstring path = argv[1];
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(module != nullptr, "the executable loads as a resource module");
    if (!module)
        return 1;

    // The icon group 101 lists one image: 256 x 256 (stored as 0), 32 bits per pixel, a PNG.
    const std::string group = resourceText(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    check(group.size() == 6 + 14, "icon group 101 holds exactly one image");
    if (group.size() == 6 + 14) {
        const auto *entry = reinterpret_cast<const unsigned char *>(group.data() + 6);
        check(entry[0] == 0 && entry[1] == 0, "the image is 256 x 256");
        check((entry[6] | (entry[7] << 8)) == 32, "the image has 32 bits per pixel");
        const WORD imageId = static_cast<WORD>(entry[12] | (entry[13] << 8));
        const std::string image = resourceText(module, MAKEINTRESOURCEW(imageId), RT_ICON);
        check(image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0, "the image is stored as PNG");
        check(image.size() > 0x1A && static_cast<unsigned char>(image[0x19]) == 6, "the PNG has an alpha channel");
    }

    const std::string manifest = resourceText(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    check(manifest.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos, "manifest: asInvoker");
    check(manifest.find(">PerMonitorV2<") != std::string::npos, "manifest: PerMonitorV2");
    check(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos, "manifest: Windows 10");
    FreeLibrary(module);

    check(versionString(path, L"FileVersion") == L"1.3.1+6", "file version 1.3.1+6");
    check(versionString(path, L"ProductVersion") == L"1.3.1+6", "product version 1.3.1+6");
    check(versionString(path, L"FileDescription") == L"nestara", "file description");
    check(versionString(path, L"InternalName") == L"nestara", "internal name");
    check(versionString(path, L"ProductName") == L"nestara", "product name");
    check(versionString(path, L"OriginalFilename") == L"nestara.exe", "original file name");
    return failures ? 1 : 0;
}
