-- A 5e7-step loop summing i mod 7 (floats, as the engine's numbers are); prints milliseconds of CPU time and the sum.
local function loop(n)
  local sum = 0.0
  local i = 0.0
  while i < n do
    sum = sum + i % 7
    i = i + 1
  end
  return sum
end
local start = os.clock()
local r = loop(5e7)
io.write(string.format("%.3f %.0f\n", (os.clock() - start) * 1000, r))
