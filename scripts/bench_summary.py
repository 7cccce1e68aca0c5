#!/usr/bin/env python3
"""Prints each performance goal's figure beside its baseline and the goal,
from the JSON files and the callgrind table that scripts/bench.sh wrote."""
import json
import os
import sys


def medians(folder, floors=None):
    """Median times in ms by run name; `floors` receives, in ms, the floor_ms
    or read_us counter of the benchmarks that measure their floor themselves."""
    times = {}
    for name in os.listdir(folder):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name)) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
                    times[b["run_name"]] = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
                    if floors is not None and "floor_ms" in b:
                        floors[b["run_name"]] = b["floor_ms"]
                    elif floors is not None and "read_us" in b:
                        floors[b["run_name"]] = b["read_us"] * 1e-3
    return times


def codec(folder):
    rows = {}
    path = os.path.join(folder, "codec.txt")
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if len(parts) >= 5 and parts[0] in ("Encode", "Decode", "DecodeByte"):
                rows[" ".join(parts[:2])] = float(parts[4])
    return rows


def main():
    folder = sys.argv[1]
    floors = {}
    t = medians(folder, floors)
    c = codec(folder)
    print("%-48s %12s %12s %8s %8s  %s" % ("goal", "figure", "baseline", "ratio", "goal", ""))

    def scaled(figure, baseline, unit):
        """The ms figures in `unit` (ms or us)."""
        k = 1e3 if unit == "us" else 1.0
        return figure * k, baseline * k

    def row(label, figure, baseline, goal, unit="ms"):
        if figure is None or baseline is None:
            print("%-48s %12s" % (label, "missing"))
            return
        figure, baseline = scaled(figure, baseline, unit)
        ratio = figure / baseline if baseline else float("inf")
        ok = "ok" if ratio <= goal else "NOT REACHED"
        print("%-48s %10.3f%s %10.3f%s %8.2f %8s  %s" % (label, figure, unit, baseline, unit, ratio,
                                                          "<= %g" % goal, ok))

    def info(label, figure, baseline, unit="ms"):
        if figure is None or baseline is None:
            print("%-48s %12s" % (label, "missing"))
            return
        figure, baseline = scaled(figure, baseline, unit)
        print("%-48s %10.3f%s %10.3f%s %8.2f   (for information)" % (label, figure, unit, baseline, unit,
                                                                    figure / baseline if baseline else float("inf")))

    def instr(label, key):
        v = c.get(key)
        if v is None:
            print("%-48s %12s" % (label, "missing"))
            return
        print("%-48s %8.2f i/B %12s %8s %8s  %s" % (label, v, "-", "-", "<= 10", "ok" if v <= 10 else "NOT REACHED"))

    instr("frame encode, random 1024 B (instr/byte)", "Encode random")
    instr("frame decode, random 1024 B (instr/byte)", "Decode random")
    for key in ("Encode all-0x7E", "Decode all-0x7E", "DecodeByte random", "DecodeByte all-0x7E"):
        if key in c:
            print("%-48s %8.2f i/B   (for information)" % ("frame " + key.lower() + " (instr/byte)", c[key]))
    g = t.get
    # The tables' appends and reads take turns with their floors within one
    # benchmark; the same work one after the other is shown for information.
    table_rows = "BM_TableAppendReadTurns/iterations:3/manual_time"
    row("tables: append + read 100000 rows / fwrite+fread", g(table_rows), floors.get(table_rows), 2)
    info("  the same, one after the other", g("BM_TableAppendRead/iterations:3/real_time"),
         g("BM_FloorFwriteFread/iterations:3/real_time"))
    table_durable = "BM_TableDurableAppendTurns/iterations:1/manual_time"
    row("tables: 1000 durable appends / fwrite+fdatasync", g(table_durable), floors.get(table_durable), 1.2)
    info("  the same, one after the other", g("BM_TableAppendFlushEachRead/iterations:1/real_time"),
         g("BM_FloorFwriteSyncEachFread/iterations:1/real_time"))
    durable = "BM_ChargeListDurableAppend/iterations:1/manual_time"
    row("charge list: 1000 durable appends / same floor", g(durable), floors.get(durable), 1.2)
    # The list turns every row into its records (dates, numbers, texts): no
    # goal of its own: the table layer's own read is the first tables row.
    info("charge list: read 100000 rows / fread", g("BM_ChargeListRead/iterations:3/real_time"),
         g("BM_FloorFreadSameRecords/iterations:3/real_time"))
    # The compile and its read take turns within one benchmark; the read
    # measured on its own, in another stretch of time, is for information.
    compile_run = "BM_Compile/manual_time"
    row("LCR compile (no output files) / read(), same run", g(compile_run), floors.get(compile_run), 3, "us")
    info("LCR compile / read() benchmark on its own", g(compile_run), g("BM_ReadFile"), "us")
    row("WAV to music on hold 8 kHz / sox same work", g("BM_ConvertToMusicOnHold/four_khz:0/real_time"),
        g("BM_SoxSameWork/rate:8000/real_time"), 1)
    row("WAV to music on hold 4 kHz / sox same work", g("BM_ConvertToMusicOnHold/four_khz:1/real_time"),
        g("BM_SoxSameWork/rate:4000/real_time"), 1)
    # The floor is the sum of the pauses the program must make on the path.
    load = "BM_ProgramLoadFromDevice/iterations:1/manual_time"
    save = "BM_ProgramSaveToDevice/iterations:1/manual_time"
    row("program: full load from quarn-sim / its pauses", g(load), floors.get(load), 1.05)
    row("program: full save to quarn-sim / its pauses", g(save), floors.get(save), 1.05)


if __name__ == "__main__":
    main()
