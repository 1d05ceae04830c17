#!/usr/bin/env python3
"""Compares morapixcli with the bare interpreter (gpcl6) on the same documents.

Two documents from pclgen: dense text and graphics pages, and the same pages
each carrying a large colour raster image. For each, at 150 and 300 dpi, it
first times gpcl6's nullpage, bmp16m and ppmraw devices (the floor: rendering
alone, and rendering plus writing raw pages), then every output type of
`morapixcli -t` against the gpcl6 device writing that type directly (png16m,
jpeg, tiff24nc, bmp16m, pcx24b; GIF has none), and a multi-page LZW TIFF
(`-m -c LZW`) against tiff24nc with LZW into one file. It reports wall time (best of
--runs, with the spread of gpcl6's runs as the noise) and peak memory
(resident set) in MiB and in page rasters (24-bit page at that resolution):
all of it, and the part above gpcl6's nullpage run (the interpreter's fixed
fonts and code). Last, 8 morapixcli processes at once on 8 copies of each
document against one process, next to 8 gpcl6 processes against one on the
same documents: what the machine itself gives under its present load (the
load average is printed). "cpu/proc" is the CPU time (user + system) of one
process among 8 over that of one alone: near 1 means the processes do not
slow each other down, and any shortfall in throughput is cores that other
work holds.

--baseline names another build folder whose morapixcli is timed in the same
run on the same documents (a before/after comparison), and --median reports
the median of the runs instead of the best (for a busy machine).

It also reports the peak size of the temporary page folder while morapixcli
converts a long document (--long-pages pages of pclgen's dense text, 300 dpi),
in MiB and in page files: one output per page keeps only the pages in flight
there besides its encoded images, and so does a multi-page TIFF, which appends
each page as the next one is complete (the TIFF itself grows there too). The
exit status is 1 when either held more page files than can be in flight.
--page-folder-only runs just that.

    tools/bench/cli_bench.py [--build build] [--baseline DIR] [--pages 10] [--runs 3] [--median] [--quick]
                             [--long-pages 26] [--page-folder-only]
"""
import argparse
import os
import re
import statistics
import shutil
import subprocess
import sys
import tempfile
import time


def run_measured(argv, env=None):
    """Runs argv and returns (seconds, peak RSS in KiB) using wait4."""
    elapsed, peaks, _ = run_together([argv], env)
    return elapsed, peaks[0]


def run_together(argvs, env=None):
    """Starts every argv at once; returns (wall seconds, peak RSS in KiB of
    each, CPU seconds of each) using wait4."""
    start = time.perf_counter()
    pids = [os.posix_spawnp(argv[0], argv, env or os.environ,
                            file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
            for argv in argvs]
    peaks, cpu = [], []
    for pid, argv in zip(pids, argvs):
        _, status, usage = os.wait4(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit(f"{' '.join(argv)} failed with status {os.waitstatus_to_exitcode(status)}")
        peaks.append(usage.ru_maxrss)
        cpu.append(usage.ru_utime + usage.ru_stime)
    return time.perf_counter() - start, peaks, cpu


def peak_page_folder(argv, temp):
    """Runs argv with TMPDIR=temp and returns the most bytes the files below
    temp held at once, polled every few milliseconds."""
    env = dict(os.environ, TMPDIR=temp)
    pid = os.posix_spawnp(argv[0], argv, env, file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    peak = 0
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        total = 0
        for folder, _, names in os.walk(temp):
            for name in names:
                try:
                    total += os.lstat(os.path.join(folder, name)).st_size
                except FileNotFoundError:
                    pass  # removed while the folder was listed
        peak = max(peak, total)
        if done:
            if os.waitstatus_to_exitcode(status) != 0:
                raise SystemExit(f"{' '.join(argv)} failed with status {os.waitstatus_to_exitcode(status)}")
            return peak
        time.sleep(0.005)


# Page files the page folder may hold at once besides the encoded images: the
# interpreter's backlog (8), one page per encoder thread (4) and the page
# being written.
MOST_PAGES_IN_FLIGHT = 13


def report_page_folder(cli, pclgen, work, pages):
    """Prints the peak page folder of each kind of output; returns False when
    one held more pages than are ever in flight, however long the document."""
    dpi = 300
    doc = os.path.join(work, "long.pcl")
    subprocess.run([pclgen, doc, "--pages", str(pages), "--dense"], check=True)
    page_bytes = 54 + (int(8.5 * dpi) * 3 + 3) // 4 * 4 * int(11 * dpi)
    print(f"\npeak page folder, {pages}-page document at {dpi} dpi (a page file is {page_bytes / 2**20:.1f} MiB):")
    within = True
    for label, flags in (("png, one output per page", ["-t", "png"]),
                         ("multi-page LZW TIFF", ["-t", "tif", "-m", "-c", "LZW"])):
        out = os.path.join(work, "long-out")
        temp = os.path.join(work, "long-temp")
        for folder in (out, temp):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        peak = peak_page_folder([cli, "-i", doc, "-o", out, *flags, "-x", str(dpi), "-y", str(dpi), "-w", "-g", "off"],
                                temp)
        # The encoded images wait in the page folder too, until the document is done.
        images = sum(os.path.getsize(os.path.join(out, name)) for name in os.listdir(out))
        in_flight = (peak - images) / page_bytes
        verdict = "ok" if in_flight <= MOST_PAGES_IN_FLIGHT else f"MORE THAN {MOST_PAGES_IN_FLIGHT}"
        within = within and in_flight <= MOST_PAGES_IN_FLIGHT
        print(f"  {label:>26}: {peak / 2**20:8.1f} MiB, {images / 2**20:6.1f} MiB of it images, "
              f"{in_flight:5.1f} page files besides ({verdict})")
    return within


MEDIAN = False


def best_of(runs, argv, clean, env=None):
    """Best (or median) time, highest peak, and the spread of the times ((max - min) / min)."""
    times, peaks = [], []
    for _ in range(runs):
        clean()
        t, m = run_measured(argv, env)
        times.append(t)
        peaks.append(m)
    chosen = statistics.median(times) if MEDIAN else min(times)
    return chosen, max(peaks), (max(times) - min(times)) / min(times)


def gpcl6_path(build):
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache) as f:
            m = re.search(r"^GHOSTPCL_GPCL6:INTERNAL=(.*)$", f.read(), re.M)
        if m and os.access(m.group(1), os.X_OK):
            return m.group(1)
    p = shutil.which("gpcl6")
    if not p:
        raise SystemExit("gpcl6 not found: build GhostPCL first (tools/build.sh)")
    return p


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--pages", type=int, default=10)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--quick", action="store_true", help="PNG, JPEG and TIFF only")
    ap.add_argument("--baseline", help="another build folder whose morapixcli is timed alongside")
    ap.add_argument("--median", action="store_true", help="median of the runs instead of the best")
    ap.add_argument("--long-pages", type=int, default=26, help="pages of the document whose page folder is measured")
    ap.add_argument("--page-folder-only", action="store_true", help="only the peak page-folder size")
    args = ap.parse_args()
    global MEDIAN
    MEDIAN = args.median
    build = os.path.abspath(args.build)
    cli = os.path.join(build, "bin", "morapixcli")
    base_cli = os.path.join(os.path.abspath(args.baseline), "bin", "morapixcli") if args.baseline else None
    pclgen = os.path.join(build, "bin", "pclgen")
    gpcl6 = gpcl6_path(build)
    # The plain interpreter is given the same resident fonts the programs use.
    gpcl6_env = dict(os.environ, PCLFONTSOURCE=os.path.join(build, "bin", "fonts") + "/")

    work = tempfile.mkdtemp(prefix="pixmora-bench-")
    try:
        if args.page_folder_only:
            return 0 if report_page_folder(cli, pclgen, work, args.long_pages) else 1
        documents = {"dense": ["--dense"], "raster": ["--dense", "--raster"]}
        docs = {}
        for name, flags in documents.items():
            docs[name] = []
            for i in range(8):
                doc = os.path.join(work, f"{name}{i}.pcl")
                subprocess.run([pclgen, doc, "--pages", str(args.pages)] + flags, check=True)
                docs[name].append(doc)
        out = os.path.join(work, "out")

        def clean():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)

        def gpcl6_argv(device, dpi, doc, kind="out", folder=None, extra=()):
            # A multi-page device writes one file (no page number in its name).
            name = f"all.{kind}" if extra else f"p_%04d.{kind}"
            return [gpcl6, "-dNOPAUSE", "-dBATCH", "-q", f"-sDEVICE={device}", f"-r{dpi}", *extra,
                    f"-sOutputFile={folder or out}/{name}", doc]

        def cli_argv(kind, dpi, doc, folder, program=None):
            flags = ["-t", "tif", "-m", "-c", "LZW"] if kind == "mtif" else ["-t", kind]
            return [program or cli, "-i", doc, "-o", folder, *flags, "-x", str(dpi), "-y", str(dpi), "-w", "-g", "off"]

        devices = {"png": "png16m", "jpg": "jpeg", "tif": "tiff24nc", "mtif": "tiff24nc", "bmp": "bmp16m",
                   "pcx": "pcx24b", "gif": None}
        device_flags = {"mtif": ("-sCompression=lzw",)}
        if args.quick:
            devices = {k: devices[k] for k in ("png", "jpg", "tif", "mtif")}
        print(f"{args.pages}-page documents, {'median' if MEDIAN else 'best'} of {args.runs} runs; memory is peak RSS, "
              f"'above' is the part above gpcl6 nullpage's peak")
        for name in documents:
            doc = docs[name][0]
            for dpi in (150, 300):
                raster_kib = (8.5 * dpi) * (11 * dpi) * 3 / 1024
                floor = {}
                for device in ("nullpage", "bmp16m", "ppmraw"):
                    floor[device] = best_of(args.runs, gpcl6_argv(device, dpi, doc), clean, gpcl6_env)
                base_kib = floor["nullpage"][1]
                print(f"\n{name} document, {dpi} dpi (page raster {raster_kib / 1024:.1f} MiB); gpcl6 "
                      + ", ".join(f"{d} {t:.3f} s" for d, (t, _, _) in floor.items()))
                print(f"{'type':>5} {'cli s':>7} {'gpcl6 s':>8} {'noise':>6} {'time x':>7} "
                      f"{'cli MiB':>8} {'gpcl6 MiB':>10} {'rasters':>8} {'above':>6}"
                      + (f" {'base s':>7} {'base x':>7}" if base_cli else ""))
                for kind, device in devices.items():
                    t_cli, m_cli, _ = best_of(args.runs, cli_argv(kind, dpi, doc, out), clean)
                    if device:
                        t_gs, m_gs, spread = best_of(
                            args.runs, gpcl6_argv(device, dpi, doc, kind, extra=device_flags.get(kind, ())),
                            clean, gpcl6_env)
                        gs = f"{t_gs:>8.3f} {spread:>5.0%} {t_cli / t_gs:>7.2f} {m_cli / 1024:>8.1f} {m_gs / 1024:>10.1f}"
                    else:
                        gs = f"{'-':>8} {'-':>6} {'-':>7} {m_cli / 1024:>8.1f} {'-':>10}"
                    base = ""
                    if base_cli:
                        t_base, _, _ = best_of(args.runs, cli_argv(kind, dpi, doc, out, base_cli), clean)
                        base = f" {t_base:>7.3f} {t_base / t_gs if device else float('nan'):>7.2f}"
                    print(f"{kind:>5} {t_cli:>7.3f} {gs} {m_cli / raster_kib:>8.2f} "
                          f"{(m_cli - base_kib) / raster_kib:>6.2f}{base}")

        # Throughput: one document alone, then 8 processes on 8 documents at
        # once; the same for gpcl6 writing that type itself.
        print(f"\nload average before the throughput runs: {os.getloadavg()[0]:.1f}")
        for name in documents:
            for kind in ("png", "jpg"):
                def throughput(make_argv, env=None):
                    """(one alone, 8 together) as (wall s, CPU s of one process): best of --runs."""
                    single = together = None
                    for _ in range(args.runs):
                        clean()
                        t, _, cpu = run_together([make_argv(docs[name][0], out)], env)
                        single = min(single or (t, cpu[0]), (t, cpu[0]))
                    for _ in range(args.runs):
                        clean()
                        argvs = []
                        for i, doc in enumerate(docs[name]):
                            folder = os.path.join(out, str(i))
                            os.makedirs(folder)
                            argvs.append(make_argv(doc, folder))
                        t, _, cpu = run_together(argvs, env)
                        together = min(together or (t, sum(cpu) / 8), (t, sum(cpu) / 8))
                    return single, together

                def report(label, single, together):
                    print(f"{name} {kind} 150 dpi {label}: one process {single[0]:.3f} s "
                          f"({args.pages / single[0]:.1f} pages/s); 8 processes {together[0]:.3f} s "
                          f"({8 * args.pages / together[0]:.1f} pages/s), "
                          f"{8 * single[0] / together[0]:.2f}x the throughput of one; "
                          f"cpu/proc {together[1] / single[1]:.2f}")

                report("morapixcli", *throughput(lambda doc, folder: cli_argv(kind, 150, doc, folder)))
                report("gpcl6", *throughput(
                    lambda doc, folder: gpcl6_argv(devices.get(kind) or "png16m", 150, doc, kind, folder), gpcl6_env))
        print(f"load average after: {os.getloadavg()[0]:.1f}")
        return 0 if report_page_folder(cli, pclgen, work, args.long_pages) else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
