-- 1,000 structs with x, y, hspeed, vspeed and alarm0 stepped 1,000 times; prints milliseconds of CPU time.
local structs = {}
for i = 0, 999 do
  structs[#structs + 1] = {x = (i % 7) + 0.0, y = (i % 7) + 0.0, hspeed = (i % 7) + 0.0, vspeed = (i % 7) + 0.0,
                           alarm0 = 500.0}
end
local function step(s)
  s.x = s.x + s.hspeed
  s.y = s.y + s.vspeed
  if s.alarm0 > 0 then s.alarm0 = s.alarm0 - 1 end
end
local start = os.clock()
for _ = 1, 1000 do
  for k = 1, #structs do step(structs[k]) end
end
io.write(string.format("%.3f %.0f\n", (os.clock() - start) * 1000, structs[1000].x))
