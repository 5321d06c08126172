#!/usr/bin/python3
"""Start-up time and CPU time to the mapped window, and peak memory, of X programs run in turn.

    map_time.py --runs N [--warm-up W] [--idle S] [--timeout S] [--log FILE] NAME=PROGRAM ...

Runs the programs alternately, W unrecorded rounds first, then N recorded ones. For each
run it takes a monotonic timestamp just before posix_spawn and waits, on one X connection
that selects SubstructureNotify on the root window, for the MapNotify of a top-level window
whose _NET_WM_PID is the child's; the start-up time is the time that event is read. The CPU
time is read the moment each MapNotify is read (before the window's owner is looked up,
which takes a round trip to the server), in two ways: the child's process CPU clock
(clock_getcpuclockid: every thread's user and system time, those that have already ended
included, in nanoseconds), and the sum of the first field of /proc/PID/task/*/schedstat
(the threads alive at that moment) as a cross-check. Then it lets the program idle, reads
VmHWM from /proc/PID/status, stops the program with SIGTERM (SIGKILL after a grace period)
and takes ru_maxrss from wait4 as a cross-check.

Prints one line per recorded run:
    NAME RUN STARTUP_MS VMHWM_KIB MAXRSS_KIB WIDTH HEIGHT CPU_MS SCHEDSTAT_MS THREADS
Needs only libX11 and libc (through ctypes). Exits 1 when a program fails to start or map
in time.
"""
import argparse
import ctypes
import os
import select
import signal
import sys
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XA_CARDINAL = 6
SUCCESS = 0

x11 = ctypes.CDLL("libX11.so.6")
libc = ctypes.CDLL(None, use_errno=True)
libc.clock_getcpuclockid.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
    ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]

# A window may be gone before its properties are read; Xlib's default handler would exit.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)
x11.XSetErrorHandler(ignore_errors)


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


# XMapEvent: type, serial, send_event, display, event, window, override_redirect.
MAP_EVENT_WINDOW_OFFSET = 40


class MapWatch:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("map_time.py: cannot open the X display (DISPLAY=%s)"
                     % os.environ.get("DISPLAY", ""))
        root = x11.XDefaultRootWindow(self.display)
        x11.XSelectInput(self.display, root, SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.display, 0)
        self.fd = x11.XConnectionNumber(self.display)
        self.pid_atom = x11.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.event = XEvent()

    def drain(self):
        x11.XSync(self.display, 0)
        while x11.XPending(self.display):
            x11.XNextEvent(self.display, ctypes.byref(self.event))

    def window_pid(self, window):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        items = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = x11.XGetWindowProperty(
            self.display, window, self.pid_atom, 0, 1, 0, XA_CARDINAL,
            ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(items),
            ctypes.byref(after), ctypes.byref(data))
        if status != SUCCESS or not data.value:
            return None
        pid = None
        if actual_format.value == 32 and items.value >= 1:
            pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        x11.XFree(data)
        return pid

    def window_size(self, window):
        attributes = (ctypes.c_int * 64)()  # XWindowAttributes: x, y, width, height, ...
        if not x11.XGetWindowAttributes(self.display, window, attributes):
            return 0, 0
        return attributes[2], attributes[3]

    def wait_for_map(self, pid, clock, deadline):
        """When the child's window was reported mapped: the monotonic time (ns), the child's
        CPU time (ns), the schedstat sum (ns) and thread count, and the window; Nones when
        it never was."""
        while True:
            while x11.XPending(self.display):
                x11.XNextEvent(self.display, ctypes.byref(self.event))
                if self.event.type != MAP_NOTIFY:
                    continue
                seen = time.monotonic_ns()
                cpu = time.clock_gettime_ns(clock)
                scheduled, threads = schedstat_ns(pid)
                window = ctypes.c_ulong.from_buffer(
                    self.event, MAP_EVENT_WINDOW_OFFSET).value
                if self.window_pid(window) == pid:
                    return seen, cpu, scheduled, threads, window
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None, None, None, None, None
            if os.waitpid(pid, os.WNOHANG) != (0, 0):
                return None, None, None, None, None
            select.select([self.fd], [], [], min(remaining, 0.05))


def cpu_clock(pid):
    """The clock id of a child's process CPU time (all its threads)."""
    clock = ctypes.c_int()
    error = libc.clock_getcpuclockid(pid, ctypes.byref(clock))
    if error:
        raise OSError(error, "clock_getcpuclockid(%d): %s" % (pid, os.strerror(error)))
    return clock.value


def schedstat_ns(pid):
    """Time on the CPU of the threads alive now, summed, and their number."""
    total = threads = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return 0, 0
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                total += int(stat.read().split()[0])
                threads += 1
        except (OSError, ValueError, IndexError):
            pass  # the thread ended meanwhile
    return total, threads


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def stop(pid, grace):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        done, _, usage = os.wait4(pid, os.WNOHANG)
        if done == pid:
            return usage.ru_maxrss
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)
    return os.wait4(pid, 0)[2].ru_maxrss


def run_once(watch, program, log_fd, args):
    watch.drain()
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    if log_fd is not None:
        actions.append((os.POSIX_SPAWN_DUP2, log_fd, 2))
    start = time.monotonic_ns()
    pid = os.posix_spawn(program, [program], os.environ, file_actions=actions)
    clock = cpu_clock(pid)
    seen, cpu, scheduled, threads, window = watch.wait_for_map(
        pid, clock, time.monotonic() + args.timeout)
    if seen is None:
        try:
            stop(pid, 1.0)
        except ChildProcessError:
            pass
        return None
    width, height = watch.window_size(window)
    time.sleep(args.idle)
    hwm = peak_rss_kib(pid)
    maxrss = stop(pid, 3.0)
    return (seen - start) / 1e6, hwm, maxrss, width, height, cpu / 1e6, scheduled / 1e6, threads


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--warm-up", type=int, default=1)
    parser.add_argument("--idle", type=float, default=0.5)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--log")
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    args = parser.parse_args()
    programs = [item.split("=", 1) for item in args.programs]
    for name, path in programs:
        if not os.access(path, os.X_OK):
            sys.exit("map_time.py: %s: %s is not an executable" % (name, path))

    log_fd = os.open(args.log, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644) if args.log else None
    watch = MapWatch()
    for round_number in range(args.warm_up + args.runs):
        for name, path in programs:
            result = run_once(watch, path, log_fd, args)
            if result is None:
                print("map_time.py: %s did not map its window within %g s"
                      % (name, args.timeout), file=sys.stderr)
                return 1
            if round_number >= args.warm_up:
                startup_ms, hwm, maxrss, width, height, cpu_ms, scheduled_ms, threads = result
                print("%s %d %.3f %d %d %d %d %.3f %.3f %d"
                      % (name, round_number - args.warm_up + 1, startup_ms, hwm, maxrss,
                         width, height, cpu_ms, scheduled_ms, threads), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
