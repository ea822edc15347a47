#!/usr/bin/env python3
"""silent_display.py DISPLAY-NUMBER MODE: an X display that accepts every
connection and never answers (MODE silent) or answers half of a set-up reply
and stops (MODE half), on the abstract socket the X libraries try first on
Linux, so no file is made. Prints "listening" once it accepts; runs until
killed."""
import socket
import sys
import time

number, mode = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind("\0/tmp/.X11-unix/X" + number)
server.listen(16)
print("listening", flush=True)
held = []
while True:
    client, _ = server.accept()
    held.append(client)  # kept open, never closed
    if mode == "half":
        # Success, protocol 11.0, then nothing of the 8-byte header's rest.
        client.sendall(b"\x01\x00\x0b\x00")
    time.sleep(0.01)
