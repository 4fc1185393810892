#!/usr/bin/env python3
"""The measuring half of scripts/bench: runs each of our commands and the
commands it is compared with in turn, several times, and prints the medians,
their ratios and our peak memory as Markdown tables."""
import argparse
import re
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

VIDEOS = [
    ("h263_qcif", "H.263 QCIF"),
    ("h263_cif", "H.263 CIF"),
    ("mpeg4_cif", "MPEG-4 CIF"),
    ("h264_cif", "H.264 CIF"),
    ("h263_cif_1min", "H.263 CIF, 1 min"),
]
TRANSCODINGS = ["g711u", "g726", "g729a", "g723_6300"]
STARTS_PER_BATCH = 100


class Command:
    """One command line, run in a fresh output folder of its own."""

    def __init__(self, label, argv, work):
        self.label = label
        self.argv = [str(a) for a in argv]
        self.out = work

    def prepare(self):
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)


class Bench:
    def __init__(self, args):
        self.args = args
        self.qvxconv = args.qvxconv
        self.spawn = args.tools / "spawn"
        self.work = args.work
        self.rows = []
        # (command, what went wrong) -> the files it went wrong on, so that an
        # action missing from this build is one line, not one per file.
        self.failures = {}

    def out(self, name):
        return self.work / name

    def measure(self, command, repeat=1):
        """Runs the command `repeat` times: [(wall, cpu, rss KiB)], or the
        error text of a run that failed."""
        command.prepare()
        log = command.out / "stderr.txt"
        with open(log, "w") as err:
            done = subprocess.run([str(self.spawn), str(repeat)] + command.argv,
                                  stdout=subprocess.PIPE, stderr=err, stdin=subprocess.DEVNULL, text=True)
        samples = []
        for line in done.stdout.split("\n"):
            if line:
                wall, cpu, rss, status = line.split()
                if status != "0":
                    text = log.read_text().strip().splitlines()
                    return f"exit code {status}: {text[-1] if text else 'no message'}"
                samples.append((float(wall), float(cpu), int(rss)))
        return samples

    def compare(self, title, ours, others):
        """Our command and each of the others in turn, `runs` times; one table
        row per other command. Our medians (wall, CPU, peak RSS), or None."""
        results = {c.label: [] for c in [ours] + others}
        failed = {}
        for _ in range(self.args.runs):
            for command in [ours] + others:
                if command.label in failed:
                    continue
                got = self.measure(command)
                if isinstance(got, str):
                    failed[command.label] = got
                else:
                    results[command.label] += got
            if ours.label in failed:
                break
        for label, error in failed.items():
            self.failures.setdefault((label, error), []).append(title)
        if ours.label in failed:
            return None
        mine = median(results[ours.label])
        for other in others:
            if other.label in failed:
                self.rows.append([title, ours.label, seconds(mine[0]), seconds(mine[1]), mib(mine[2]),
                                  other.label, "failed", ""])
                continue
            theirs = median(results[other.label])
            self.rows.append([title, ours.label, seconds(mine[0]), seconds(mine[1]), mib(mine[2]),
                              other.label, seconds(theirs[0]), f"{mine[0] / theirs[0]:.2f}"])
        return mine

    def qvx(self, label, *argv, out):
        return Command(label, [self.qvxconv] + list(argv), out)

    def remux(self, source):
        out = self.out("ffmpeg-remux")
        return Command("ffmpeg remux with hint tracks",
                       ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-map", "0", "-c", "copy",
                        "-movflags", "rtphint", "-f", "3gp", out / "out.3gp"], out)

    def decode(self, source):
        return Command("ffmpeg decode of the video",
                       ["ffmpeg", "-nostdin", "-loglevel", "error", "-i", source, "-map", "0:v", "-f", "null", "-"],
                       self.out("ffmpeg-decode"))

    def cp(self, *sources):
        out = self.out("cp")
        return Command("cp", ["cp"] + list(sources) + [out], out)

    def proprietary(self, name):
        """The video and sound files that -d1 makes from a corpus file,
        remade when qvxconv is newer than them; None when -d1 fails."""
        corpus = self.args.corpus
        video, sound = corpus / f"{name}.vid", corpus / f"{name}.aud"
        binary_time = Path(self.qvxconv).stat().st_mtime
        if video.exists() and sound.exists() and min(video.stat().st_mtime, sound.stat().st_mtime) > binary_time:
            return video, sound
        made = self.qvx("-d1", "-d1", "-aamrnb", corpus / f"{name}.vid.part", corpus / f"{name}.aud.part",
                        corpus / f"{name}.3gp", out=self.out("making"))
        got = self.measure(made)
        if isinstance(got, str):
            return got
        (corpus / f"{name}.vid.part").rename(video)
        (corpus / f"{name}.aud.part").rename(sound)
        return video, sound

    def other_version(self, video):
        """A version that -d3 can convert the file to: 8, or 9 for a version 8 file."""
        dump = subprocess.run([self.qvxconv, "-i", str(video)], capture_output=True, text=True).stdout
        found = re.search(r"Version:\s+0x([0-9A-Fa-f]+)", dump)
        return "9" if found and int(found.group(1), 16) == 8 else "8"

    def start_up(self):
        """qvxconv alone (printing its usage) against an empty C++ program,
        in batches of starts; CPU per start."""
        ours = Command("qvxconv alone", [self.qvxconv], self.out("start"))
        empty = Command("empty C++ program", [self.args.tools / "empty"], self.out("empty"))
        per_start = {ours.label: [], empty.label: []}
        for _ in range(self.args.runs):
            for command in (ours, empty):
                batch = self.measure(command, STARTS_PER_BATCH)
                if isinstance(batch, str):
                    batch = []
                per_start[command.label].append((statistics.mean(s[1] for s in batch) if batch else 0.0,
                                                 max((s[2] for s in batch), default=0)))
        print("\n### Start-up (CPU per start, median of batches of %d)\n" % STARTS_PER_BATCH)
        print("| program | CPU ms | peak RSS MiB |")
        print("|---|---|---|")
        for label, batches in per_start.items():
            cpu = statistics.median(b[0] for b in batches)
            rss = max(b[1] for b in batches)
            print(f"| {label} | {cpu * 1000:.1f} | {mib(rss)} |")

    def file_groups(self, name, title):
        source = self.args.corpus / f"{name}.3gp"
        if not source.exists():
            return
        d1 = self.qvx("qvxconv -d1", "-d1", "-aamrnb", self.out("d1") / "out.vid", self.out("d1") / "out.aud", source,
                      out=self.out("d1"))
        others = [self.remux(source)] + ([self.decode(source)] if name.startswith("h263") else [])
        self.compare(title, d1, others)
        files = self.proprietary(name)
        if isinstance(files, str):
            self.failures.setdefault(("-d0, -d3 and -r, which need the files of -d1", files), []).append(title)
            return
        video, sound = files
        self.compare(title, self.qvx("qvxconv -d0", "-d0", video, sound, self.out("d0") / "out.3gp", out=self.out("d0")),
                     [self.remux(source), self.cp(video, sound)])
        version = self.other_version(video)
        self.compare(title, self.qvx(f"qvxconv -d3 -v{version}", "-d3", f"-v{version}", video,
                                     self.out("d3") / "out.vid", out=self.out("d3")), [self.cp(video)])
        self.compare(title, self.qvx("qvxconv -r", "-r", video, self.out("r") / "rip", out=self.out("r")),
                     [self.cp(video)])

    def audio_groups(self):
        """-d2 of the AMR-NB sound against sox, and the transcodings as
        multiples of real time."""
        files = self.proprietary("h263_qcif")
        if isinstance(files, str):
            self.failures.setdefault(("-d2 and the transcodings, which need the files of -d1", files), []).append(
                "the sound")
            return
        _, sound = files
        sox = Command("sox .amr to WAV", ["sox", self.args.corpus / "speech.amr", self.out("sox") / "out.wav"],
                      self.out("sox"))
        self.compare("AMR-NB sound", self.qvx("qvxconv -d2 -owav", "-d2", "-owav", sound, self.out("d2") / "out.wav",
                                              out=self.out("d2")), [sox])
        source = self.args.corpus / "h263_qcif.3gp"
        realtime = []
        for codec in TRANSCODINGS:
            out = self.out(f"d1-{codec}")
            got = self.compare(f"H.263 QCIF, sound to {codec}",
                               self.qvx(f"qvxconv -d1 -a{codec}", "-d1", f"-a{codec}", out / "out.vid", out / "out.aud",
                                        source, out=out), [])
            if got:
                realtime.append((f"-d1 -a{codec} (video and sound)", got))
        g7231 = self.out("d1-g723_6300") / "out.aud"
        if g7231.exists():
            # Kept aside: the comparison above empties its own folder first.
            kept = self.args.corpus / "speech.g7231"
            shutil.copyfile(g7231, kept)
            got = self.compare("G.723.1 sound", self.qvx("qvxconv -d2 -owav", "-d2", "-owav", kept,
                                                         self.out("d2-g7231") / "out.wav", out=self.out("d2-g7231")), [])
            if got:
                realtime.append(("-d2 -owav of G.723.1", got))
        if realtime:
            print(f"\n### Transcoding ({self.args.seconds} s of media)\n")
            print("| run | s | times real time | peak RSS MiB |")
            print("|---|---|---|---|")
            for label, (wall, _, rss) in realtime:
                print(f"| {label} | {wall:.3f} | {self.args.seconds / wall:.0f} | {mib(rss)} |")

    def run(self):
        self.start_up()
        for name, title in VIDEOS:
            self.file_groups(name, title)
        self.audio_groups()
        print(f"\n### Conversions (median of {self.args.runs} alternating runs; wall seconds)\n")
        print("| file | ours | s | CPU s | peak RSS MiB | against | s | ours/other |")
        print("|---|---|---|---|---|---|---|---|")
        for row in self.rows:
            print("| " + " | ".join(row) + " |")
        for (label, error), titles in self.failures.items():
            print(f"\nskipped: `{label}` on {', '.join(titles)}: {error}")


def median(samples):
    return tuple(statistics.median(s[i] for s in samples) for i in range(2)) + (max(s[2] for s in samples),)


def seconds(value):
    return f"{value:.3f}"


def mib(kib):
    return f"{kib / 1024:.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qvxconv", required=True)
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--tools", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=int, required=True)
    Bench(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
