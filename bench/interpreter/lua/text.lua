-- 1e6 numbers turned to text into an array, joined with commas and split again; prints milliseconds of CPU time and
-- the count of parts. (A table grows by doubling, so it is filled from its start: writing the last element first
-- would put every element in the hash part.)
local function text(n)
  local parts = {}
  for i = 0, n - 1 do
    parts[i + 1] = tostring(i)
  end
  local joined = table.concat(parts, ",")
  local split = {}
  for part in string.gmatch(joined, "[^,]+") do
    split[#split + 1] = part
  end
  return #split
end
local start = os.clock()
local r = text(1000000)
io.write(string.format("%.3f %d\n", (os.clock() - start) * 1000, r))
