#!/usr/bin/python3
"""Plays the login manager on a private bus for the lifecycle tests.

Owns org.freedesktop.login1 and, for each line read from standard input, emits a signal:
  sleep / wake       PrepareForSleep(true / false) from the manager object
  lock / unlock      Lock / Unlock of the session given as the second argument
  bad-sleep          PrepareForSleep with a text argument instead of a boolean
  other-lock         Lock of another session
  impostor-sleep     PrepareForSleep(true) from a connection that does not own the name
Prints "ready" once the name is owned.
"""
import sys

import dbus
import dbus.lowlevel

MANAGER_PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"


def emit(connection, path, interface, member, signature=None, *args):
    message = dbus.lowlevel.SignalMessage(path, interface, member)
    if signature is not None:
        message.append(*args, signature=signature)
    connection.send_message(message)
    connection.flush()


def main():
    address, session_path = sys.argv[1], sys.argv[2]
    bus = dbus.bus.BusConnection(address)
    bus.request_name("org.freedesktop.login1")
    impostor = dbus.bus.BusConnection(address)
    print("ready", flush=True)
    for line in sys.stdin:
        command = line.strip()
        if command == "sleep":
            emit(bus, MANAGER_PATH, MANAGER, "PrepareForSleep", "b", True)
        elif command == "wake":
            emit(bus, MANAGER_PATH, MANAGER, "PrepareForSleep", "b", False)
        elif command == "lock":
            emit(bus, session_path, SESSION, "Lock")
        elif command == "unlock":
            emit(bus, session_path, SESSION, "Unlock")
        elif command == "bad-sleep":
            emit(bus, MANAGER_PATH, MANAGER, "PrepareForSleep", "s", "yes")
        elif command == "other-lock":
            emit(bus, MANAGER_PATH + "/session/other", SESSION, "Lock")
        elif command == "impostor-sleep":
            emit(impostor, MANAGER_PATH, MANAGER, "PrepareForSleep", "b", True)


if __name__ == "__main__":
    main()
