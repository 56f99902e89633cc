/*
 * Inventories each source in a child process and gathers the serialized results over pipes, one
 * pipe per worker. run_workers fills up to jobs slots through start_worker, polls the pipes and
 * appends what arrives to each Worker's bytes. End of file on a pipe is the sign that its worker
 * is done; only then is the child reaped, its bytes deserialized and the sink called. That sign
 * depends on this process closing its own copy of the write end right after each start.
 */
#include "worker_pool.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "inventory_source.h"

namespace kelvane_index {
namespace {

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    size_t source = 0;  // index into the sources
    std::string bytes;
};

bool write_all(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// In the child: nothing of the parent's open files but the pipe, and an end
// when the parent ends, so that a killed run leaves no worker behind.
[[noreturn]] void run_child(int fd, const Source& source, WorkerStart start)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Descriptor 3 is the only one above standard error that close_range leaves open, so the pipe
    // moves there first. The copy dup2 makes has no close-on-exec flag; a pipe already at 3 gets
    // no copy, so its flag is cleared by hand.
    if (fd != 3) {
        dup2(fd, 3);
        close(fd);
    } else {
        fcntl(3, F_SETFD, 0);
    }
    close_range(4, ~0U, 0);
    if (start == WorkerStart::kExec) {
        dup2(3, STDOUT_FILENO);
        close(3);
        const char* argv[] = {"kelvane-index", "--inventory", source.path.c_str(),
                              source.stamp.expand ? "--expand" : nullptr, nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(argv));
        // Reached only when execv fails; _exit leaves alone the stdio buffers and exit handlers
        // inherited from the parent.
        _exit(127);
    }
    _exit(inventory_to(3, source.path, source.stamp.expand ? winplat::host::Expand::kYes : winplat::host::Expand::kNo));
}

// Words the reason for a result that was not accepted. Status 0 can occur here too, when the
// worker exited normally but its bytes did not deserialize.
std::string how_it_ended(int status)
{
    if (WIFSIGNALED(status))
        return std::string("the worker ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "the worker ended with status " + std::to_string(WEXITSTATUS(status)) + " before its result was whole";
}

// A worker started as "kelvane-index --inventory PATH" by posix_spawn, which
// copies nothing of this process: its standard output is the pipe, and every
// other file of this process is closed on exec.
bool spawn_worker(const Source& source, int pipe_fds[2], pid_t* pid)
{
    const char* argv[] = {"kelvane-index", "--inventory", source.path.c_str(),
                          source.stamp.expand ? "--expand" : nullptr, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    int rc = posix_spawn(pid, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code, while run_workers reads errno for the failure text.
    errno = rc;
    return rc == 0;
}

bool start_worker(const std::vector<Source>& sources, size_t index, WorkerStart start, Worker* w)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return false;
    if (start == WorkerStart::kSpawn) {
        pid_t pid = -1;
        bool started = spawn_worker(sources[index], pipe_fds, &pid);
        // The close calls below may overwrite errno.
        int saved = errno;
        close(pipe_fds[1]);
        if (!started) {
            close(pipe_fds[0]);
            errno = saved;
            return false;
        }
        *w = Worker{pid, pipe_fds[0], index, {}};
        return true;
    }
    // Text still buffered here would otherwise be copied into the child with the rest of memory.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return false;
    }
    if (pid == 0) {
        close(pipe_fds[0]);
        run_child(pipe_fds[1], sources[index], start);
    }
    close(pipe_fds[1]);
    *w = Worker{pid, pipe_fds[0], index, {}};
    return true;
}

}  // namespace

int inventory_to(int fd, const std::string& path, winplat::host::Expand expand)
{
    SourceResult result = inventory_source(path, expand);
    return write_all(fd, serialize(result)) ? 0 : 1;
}

void run_workers(const std::vector<Source>& sources, int jobs, WorkerStart start, const ResultSink& sink)
{
    std::vector<Worker> running;
    size_t next = 0;
    std::vector<pollfd> polls;
    char buffer[65536];
    while (next < sources.size() || !running.empty()) {
        while (next < sources.size() && static_cast<int>(running.size()) < jobs) {
            Worker w;
            if (!start_worker(sources, next, start, &w)) {
                SourceResult failed;
                failed.outcome = Outcome::kInterrupted;
                failed.reason = std::string("no worker could be started: ") + std::strerror(errno);
                // Moving next on reports the source once and does not retry it.
                sink(sources[next++], failed);
                continue;
            }
            ++next;
            running.push_back(std::move(w));
        }
        if (running.empty())
            continue;
        // Rebuilt each round so that polls[i] belongs to running[i].
        polls.clear();
        for (const Worker& w : running)
            polls.push_back(pollfd{w.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR)
            break;
        // Going backwards keeps the indices matched: with three workers, erasing 1 moves worker 2
        // down to 1, and that one has already been handled.
        for (size_t i = running.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Worker& w = running[i];
            ssize_t n = read(w.fd, buffer, sizeof buffer);
            if (n > 0) {
                w.bytes.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            close(w.fd);
            int status = 0;
            while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            SourceResult result;
            // Exit status 0 and bytes that deserialize are both required. Otherwise the result is
            // reset, so that nothing a failed deserialize left in it reaches the sink.
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && deserialize(w.bytes, &result))) {
                result = SourceResult{};
                result.outcome = Outcome::kInterrupted;
                result.reason = how_it_ended(status);
            }
            // w refers into running, so its source is copied out before the erase ends that
            // reference.
            Source source = sources[w.source];
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            sink(source, result);
        }
    }
}

}  // namespace kelvane_index
