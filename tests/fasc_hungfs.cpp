// A file system that does not answer, as a network share that went away, for the tests:
//   fasc_hungfs RELEASE_FILE LOG_FILE MOUNT_POINT [FUSE options, such as -f]
// - Every lookup under /hang waits until RELEASE_FILE (outside the mount) appears, then finds
//   nothing, as a lost share's lookup that ends in an error after minutes. A lookup begun once it
//   is there finds a file where the name has a dot in it, a folder elsewhere: the share is back.
// - /gone is a folder that answers at once, holding nothing.
// - Every path looked up is written to LOG_FILE, one a line, so that a test sees what the
//   program asked.
// A lookup waits at most two minutes, and not at all once the program that started this one is
// gone, so that no process is left waiting on it.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* releaseFile = nullptr;
int logFile = -1;
pid_t starter = 0;

bool isUnder(const char* path, const char* folder)
{
    const size_t n = std::strlen(folder);
    return std::strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

bool released()
{
    return access(releaseFile, F_OK) == 0;
}

void waitForRelease()
{
    const timespec step{0, 20 * 1000 * 1000};
    for (int i = 0; i < 120 * 50 && !released() && getppid() == starter; ++i)
        nanosleep(&step, nullptr);
}

void logLookup(const char* path)
{
    const std::string line = std::string(path) + '\n';
    if (write(logFile, line.data(), line.size()) < 0)
        std::perror("fasc_hungfs: log");
}

void setKind(struct stat* status, bool folder)
{
    status->st_mode = folder ? S_IFDIR | 0755 : S_IFREG | 0644;
    status->st_nlink = folder ? 2 : 1;
}

int getAttributes(const char* path, struct stat* status, fuse_file_info*)
{
    std::memset(status, 0, sizeof *status);
    logLookup(path);
    if (std::strcmp(path, "/") == 0 || std::strcmp(path, "/gone") == 0) {
        setKind(status, true);
        return 0;
    }
    if (!isUnder(path, "/hang"))
        return -ENOENT;
    if (!released()) {
        waitForRelease();
        return -ENOENT;
    }
    setKind(status, std::strchr(std::strrchr(path, '/'), '.') == nullptr);
    return 0;
}

int readFolder(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags)
{
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fputs("usage: fasc_hungfs RELEASE_FILE LOG_FILE MOUNT_POINT [FUSE options]\n", stderr);
        return 2;
    }
    releaseFile = argv[1];
    logFile = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFile < 0) {
        std::perror(argv[2]);
        return 1;
    }
    starter = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    fuse_operations operations{};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    argv[2] = argv[0];
    return fuse_main(argc - 2, argv + 2, &operations, nullptr);
}
