-- wrk's script for the high-score service's benchmark (bench.py): every request is the next signed
-- submission of the file named by the first argument, each sent once; with "close" as the second
-- argument each asks for a new connection. The summary goes to standard output as one line of numbers.
local paths = {}
local next_path = 0
local close = false

function init(args)
  for line in io.lines(args[1]) do
    paths[#paths + 1] = line
  end
  close = args[2] == "close"
end

function request()
  next_path = next_path % #paths + 1
  local headers = close and { ["Connection"] = "close" } or nil
  return wrk.format("GET", paths[next_path], headers)
end

function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("wrk-summary %d %d %d %d %d %d %d %d %d %d %d\n", summary.requests, summary.duration,
    e.status, e.connect + e.read + e.write + e.timeout, latency:percentile(50), latency:percentile(90),
    latency:percentile(99), latency.max, #paths, e.timeout, e.connect))
end
