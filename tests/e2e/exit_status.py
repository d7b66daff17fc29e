#!/usr/bin/env python3
"""exit_status.py PID_FILE STATUS_FILE COMMAND [ARGUMENT...]

Runs COMMAND, writes its process id to PID_FILE, and once it has ended writes
to STATUS_FILE how it ended: "exit N" when it exited by itself with status N,
"signal N" when signal N killed it (a shell reports both as 128 + N). Exits
with the command's status.
"""
import subprocess
import sys

pid_file, status_file, *command = sys.argv[1:]
child = subprocess.Popen(command)
with open(pid_file, "w") as f:
    f.write(f"{child.pid}\n")
code = child.wait()
with open(status_file, "w") as f:
    f.write(f"signal {-code}\n" if code < 0 else f"exit {code}\n")
sys.exit(128 - code if code < 0 else code)
