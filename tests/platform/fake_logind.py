# A stand-in for systemd-logind on a private bus: records every call as one JSON line and
# answers like logind. Files beside the record switch behaviour while it runs:
# <record>.nosession (the caller has no session) and <record>.deny (everything is refused).
import asyncio
import json
import os
import sys

from dbus_next import BusType, DBusError, Variant
from dbus_next.aio import MessageBus
from dbus_next.service import ServiceInterface, dbus_property, method, PropertyAccess

record = sys.argv[2]
SESSION_PATH = "/org/freedesktop/login1/session/c7"


def note(name, *args):
    with open(record, "a") as out:
        out.write(json.dumps({"method": name, "args": list(args)}) + "\n")
    if os.path.exists(record + ".deny"):
        raise DBusError("org.freedesktop.DBus.Error.AccessDenied", "refused by the test")


class Manager(ServiceInterface):
    def __init__(self):
        super().__init__("org.freedesktop.login1.Manager")

    @method()
    def PowerOff(self, interactive: "b"):
        note("PowerOff", interactive)

    @method()
    def Reboot(self, interactive: "b"):
        note("Reboot", interactive)

    @method()
    def Suspend(self, interactive: "b"):
        note("Suspend", interactive)

    @method()
    def Hibernate(self, interactive: "b"):
        note("Hibernate", interactive)

    @method()
    def LockSessions(self):
        note("LockSessions")

    @method()
    def LockSession(self, session: "s"):
        note("LockSession", session)

    @method()
    def TerminateSession(self, session: "s"):
        note("TerminateSession", session)

    @method()
    def GetSessionByPID(self, pid: "u") -> "o":
        note("GetSessionByPID", pid)
        if os.path.exists(record + ".nosession"):
            raise DBusError("org.freedesktop.login1.NoSessionForPID", "no session")
        return SESSION_PATH


class Session(ServiceInterface):
    def __init__(self):
        super().__init__("org.freedesktop.login1.Session")

    @dbus_property(access=PropertyAccess.READ)
    def Id(self) -> "s":
        return "c7"


async def main():
    bus = await MessageBus(bus_address=sys.argv[1], bus_type=BusType.SYSTEM).connect()
    bus.export("/org/freedesktop/login1", Manager())
    bus.export(SESSION_PATH, Session())
    await bus.request_name("org.freedesktop.login1")
    print("READY " + bus.unique_name, flush=True)
    await asyncio.get_running_loop().create_future()


asyncio.run(main())
