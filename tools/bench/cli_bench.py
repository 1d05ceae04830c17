#!/usr/bin/env python3
"""Compares morapixcli with the bare interpreter (gpcl6) on the same documents.

For 150 and 300 dpi and the types PNG, JPEG and TIFF, it times
`morapixcli -t png|jpg|tif` against gpcl6 writing png16m / jpeg / tiff24nc
directly, and reports wall time and peak memory (resident set) with their
ratios; peak memory is also given in page rasters (24-bit page at that
resolution). Then it runs 8 morapixcli processes at once on 8 documents and
reports the throughput against one process.

    tools/bench/cli_bench.py [--build build] [--pages 10] [--runs 3]
"""
import argparse
import os
import re
import shutil
import subprocess
import tempfile
import time


def run_measured(argv, env=None):
    """Runs argv and returns (seconds, peak RSS in KiB) using wait4."""
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, env or os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(argv)} failed with status {os.waitstatus_to_exitcode(status)}")
    return elapsed, usage.ru_maxrss


def best_of(runs, argv, clean, env=None):
    times, peaks = [], []
    for _ in range(runs):
        clean()
        t, m = run_measured(argv, env)
        times.append(t)
        peaks.append(m)
    return min(times), max(peaks)


def gpcl6_path(build):
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache) as f:
            m = re.search(r"^GHOSTPCL_ROOT:PATH=(.*)$", f.read(), re.M)
        if m and m.group(1):
            for sub in ("bin/gpcl6", "gpcl6"):
                p = os.path.join(m.group(1), sub)
                if os.access(p, os.X_OK):
                    return p
    p = shutil.which("gpcl6")
    if not p:
        raise SystemExit("gpcl6 not found: build GhostPCL first (tools/build.sh)")
    return p


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--pages", type=int, default=10)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    cli = os.path.join(build, "bin", "morapixcli")
    pclgen = os.path.join(build, "bin", "pclgen")
    gpcl6 = gpcl6_path(build)
    # The plain interpreter is given the same resident fonts the programs use.
    gpcl6_env = dict(os.environ, PCLFONTSOURCE=os.path.join(build, "bin", "fonts") + "/")

    work = tempfile.mkdtemp(prefix="pixmora-bench-")
    try:
        docs = []
        for i in range(8):
            doc = os.path.join(work, f"doc{i}.pcl")
            subprocess.run([pclgen, doc, "--pages", str(args.pages), "--dense"], check=True)
            docs.append(doc)
        out = os.path.join(work, "out")

        def clean():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)

        print(f"{args.pages}-page documents, best of {args.runs} runs; memory is peak RSS")
        print(f"{'dpi':>4} {'type':>5} {'morapixcli s':>13} {'gpcl6 s':>8} {'time x':>7} "
              f"{'cli MiB':>8} {'gpcl6 MiB':>10} {'mem x':>6} {'cli rasters':>12}")
        devices = {"png": "png16m", "jpg": "jpeg", "tif": "tiff24nc"}
        for dpi in (150, 300):
            raster_kib = (8.5 * dpi) * (11 * dpi) * 3 / 1024
            for kind, device in devices.items():
                t_cli, m_cli = best_of(args.runs, [cli, "-i", docs[0], "-o", out, "-t", kind,
                                                   "-x", str(dpi), "-y", str(dpi), "-w", "-g", "off"], clean)
                t_gs, m_gs = best_of(args.runs, [gpcl6, "-dNOPAUSE", "-dBATCH", "-q", f"-sDEVICE={device}",
                                                 f"-r{dpi}", f"-sOutputFile={out}/p_%04d.{kind}", docs[0]], clean,
                                   gpcl6_env)
                print(f"{dpi:>4} {kind:>5} {t_cli:>13.3f} {t_gs:>8.3f} {t_cli / t_gs:>7.2f} "
                      f"{m_cli / 1024:>8.1f} {m_gs / 1024:>10.1f} {m_cli / m_gs:>6.2f} {m_cli / raster_kib:>12.2f}")

        # Throughput: one document alone, then 8 processes on 8 documents at once.
        def cli_argv(doc, folder):
            return [cli, "-i", doc, "-o", folder, "-t", "png", "-x", "150", "-y", "150", "-w", "-g", "off"]
        clean()
        single, _ = run_measured(cli_argv(docs[0], out))
        clean()
        start = time.perf_counter()
        procs = []
        for i, doc in enumerate(docs):
            folder = os.path.join(out, str(i))
            os.makedirs(folder)
            procs.append(subprocess.Popen(cli_argv(doc, folder)))
        if any(p.wait() != 0 for p in procs):
            raise SystemExit("a parallel run failed")
        together = time.perf_counter() - start
        print()
        print(f"one process, one document: {single:.3f} s ({args.pages / single:.1f} pages/s)")
        print(f"8 processes, 8 documents:  {together:.3f} s ({8 * args.pages / together:.1f} pages/s), "
              f"{8 * single / together:.2f}x the throughput of one process")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
