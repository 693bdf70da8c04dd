#!/usr/bin/env python3
# Makes DatesGolden.inc: calendar fields of chosen moments, broken down by Python's datetime and zoneinfo in three
# zones, around daylight-saving changes and leap days. Run: python3 make_dates.py > DatesGolden.inc
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

ZONES = ["Europe/Berlin", "America/New_York", "UTC"]
# Moments in UTC: DST changes of 2024 in Europe (31 Mar 01:00, 27 Oct 01:00) and the USA (10 Mar 07:00,
# 3 Nov 06:00), either side of them, leap days, year ends.
MOMENTS = [
    (2024, 3, 31, 0, 59, 59), (2024, 3, 31, 1, 0, 0), (2024, 10, 27, 0, 59, 59), (2024, 10, 27, 1, 0, 0),
    (2024, 3, 10, 6, 59, 59), (2024, 3, 10, 7, 0, 0), (2024, 11, 3, 5, 59, 59), (2024, 11, 3, 6, 0, 0),
    (2024, 2, 29, 12, 0, 0), (2024, 2, 28, 23, 30, 0), (2024, 3, 1, 0, 30, 0), (2000, 2, 29, 23, 59, 59),
    (2023, 12, 31, 23, 59, 59), (2024, 1, 1, 0, 0, 0), (1970, 1, 1, 5, 0, 0), (2038, 1, 19, 3, 14, 8),
    (2100, 3, 1, 12, 0, 0),
]
# Local wall times composed in each zone (none falls in a gap or an overlap of that zone).
LOCAL = [
    (2024, 2, 29, 12, 0, 0), (2024, 3, 31, 4, 0, 0), (2024, 10, 27, 4, 0, 0), (2024, 7, 1, 9, 30, 15),
    (2024, 12, 24, 18, 0, 0), (2024, 1, 31, 0, 0, 0),
]

def doy(t):
    return t.timetuple().tm_yday

print("// Made by make_dates.py with Python's datetime and zoneinfo; do not edit.")
print("// {zone, seconds since 1970, year, month, day, weekday (Sunday 0), hour, minute, second, day of year}")
print("const BrokenDown kBrokenDown[] = {")
for zone in ZONES:
    for m in MOMENTS:
        u = datetime(*m, tzinfo=timezone.utc)
        t = u.astimezone(ZoneInfo(zone))
        wd = (t.weekday() + 1) % 7
        print(f'    {{"{zone}", {int(u.timestamp())}, {t.year}, {t.month}, {t.day}, {wd}, {t.hour}, {t.minute}, '
              f'{t.second}, {doy(t)}}},')
print("};")
print("// {zone, year, month, day, hour, minute, second, seconds since 1970 of that local wall time}")
print("const Composed kComposed[] = {")
for zone in ZONES:
    for l in LOCAL:
        t = datetime(*l, tzinfo=ZoneInfo(zone))
        print(f'    {{"{zone}", {l[0]}, {l[1]}, {l[2]}, {l[3]}, {l[4]}, {l[5]}, {int(t.timestamp())}}},')
print("};")
