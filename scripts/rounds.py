#!/usr/bin/env python3
"""Times whole processes side by side, round by round, for scripts/bench.sh.

Each round runs every program once, starting at a program one further than the round
before, so a program never runs its block of runs back to back and each sees the
machine's load of the same moment as the others. Ratios are taken within a round and
then summarised (median, 25th and 75th percentile), which cancels most of the drift of
a shared machine. Peak RSS is not taken here: a child spawned from this process counts
the interpreter's pages as its own until it executes its program.

  rounds.py run OUT.json ROUNDS WARMUP NAME CMD [NAME CMD ...]
      runs each CMD (split like a shell would, run without one, leading NAME=VALUE words
      setting its environment, standard streams on /dev/null; a program that fails ends
      the run) and keeps its wall time per round
  rounds.py time OUT.json NAME          median wall ms and its spread
  rounds.py ratio OUT.json NAME OTHER   median of NAME/OTHER per round, with its spread
  rounds.py numbers DIGITS VALUES...    the same summary of numbers given (ratios, rates)
  rounds.py judge TEXT                  TEXT, and whether the figure it begins with meets
                                        the target it ends with ("[<= 1.6]", "[yes]")
"""
import json
import os
import re
import shlex
import statistics
import sys
import time


def quartiles(values):
    values = sorted(values)
    if len(values) == 1:
        return values[0], values[0], values[0]
    q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q2, q1, q3


def spread(values, digits):
    median, low, high = quartiles(values)
    return f"{median:.{digits}f} ({low:.{digits}f}-{high:.{digits}f})"


def run_once(argv, devnull):
    # Leading NAME=VALUE words set the environment of this program alone, as in a shell.
    environment = dict(os.environ)
    while argv and "=" in argv[0] and not argv[0].startswith("="):
        name, value = argv[0].split("=", 1)
        environment[name] = value
        argv = argv[1:]
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, environment,
                          file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0),
                                        (os.POSIX_SPAWN_DUP2, devnull, 1),
                                        (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status = os.waitpid(pid, 0)
    wall = (time.perf_counter_ns() - start) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"rounds: {shlex.join(argv)} failed with status "
                 f"{os.waitstatus_to_exitcode(status)}")
    return wall


def run(out, rounds, warmup, pairs):
    names = pairs[0::2]
    commands = [shlex.split(command) for command in pairs[1::2]]
    results = {name: [] for name in names}
    devnull = os.open(os.devnull, os.O_RDWR)
    for round_index in range(warmup + rounds):
        for step in range(len(names)):
            which = (round_index + step) % len(names)
            wall = run_once(commands[which], devnull)
            if round_index >= warmup:
                results[names[which]].append(wall)
    with open(out, "w") as file:
        json.dump(results, file)


def judge(text):
    target = re.search(r"\[(<=|>=) ([0-9.]+)\]$", text)
    figure = text.split(" ", 1)[0]
    if target:
        try:
            value, limit = float(figure), float(target.group(2))
        except ValueError:
            return f"{text} not measured"
        met = value <= limit if target.group(1) == "<=" else value >= limit
    elif text.endswith("[yes]"):
        met = figure == "yes"
    else:
        return text
    return f"{text} {'met' if met else 'NOT met'}"


def main(args):
    verb = args[0]
    if verb == "judge":
        print(judge(args[1]))
        return
    if verb == "run":
        run(args[1], int(args[2]), int(args[3]), args[4:])
        return
    if verb == "numbers":
        print(spread([float(value) for value in args[2:]], int(args[1])))
        return
    results = json.load(open(args[1]))
    if verb == "time":
        print(spread(results[args[2]], 2))
    elif verb == "ratio":
        rounds = zip(results[args[2]], results[args[3]])
        print(spread([mine / other for mine, other in rounds], 2))
    else:
        sys.exit(f"rounds: unknown verb {verb}")


if __name__ == "__main__":
    main(sys.argv[1:])
