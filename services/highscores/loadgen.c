/* The high-score benchmark's load: a single-threaded epoll client that keeps a fixed number of clients
 * busy with GET requests on loopback and times each answer. It costs a few microseconds per request, far
 * less than the service, so the figures are the service's.
 *
 *   loadgen PORT CLIENTS TARGETS RESULTS [keep-alive|per-request]
 *
 * TARGETS holds one request target per line (path and query); each is sent once, the next free client
 * taking the next line. keep-alive sends each client's requests on one connection; per-request opens a
 * connection for each request and asks the service to close it, as the game does. RESULTS gets one line
 * per target, in the targets' order: "STATUS MICROSECONDS" (status 0: no answer). The latency counts
 * from the connect (per-request) or the send (keep-alive) to the answer's last byte.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { ANSWER_BYTES = 8192 };

struct client {
    int fd;
    long target;         /* the index of the request under way, -1 when none */
    long long began_ns;
    char answer[ANSWER_BYTES];
    size_t received;
};

static char **targets;
static long target_count, next_target, finished;
static int *statuses;
static long long *latencies_us;
static int port, per_request, epoll_fd;

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void fail(const char *what) {
    perror(what);
    exit(2);
}

/* The targets file, one target a line. */
static void read_targets(const char *path) {
    FILE *file = fopen(path, "r");
    if (!file) fail(path);
    long capacity = 1024;
    targets = malloc(capacity * sizeof *targets);
    char *line = NULL;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, file)) > 0) {
        if (line[length - 1] == '\n') line[--length] = 0;
        if (!length) continue;
        if (target_count == capacity) targets = realloc(targets, (capacity *= 2) * sizeof *targets);
        targets[target_count++] = strdup(line);
    }
    free(line);
    fclose(file);
}

static int open_connection(void) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket");
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons(port)};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (struct sockaddr *)&address, sizeof address) < 0 && errno != EINPROGRESS) fail("connect");
    return fd;
}

static void watch(struct client *client, int op) {
    struct epoll_event event = {.events = EPOLLIN, .data.ptr = client};
    if (epoll_ctl(epoll_fd, op, client->fd, &event) < 0) fail("epoll_ctl");
}

static void drop_connection(struct client *client) {
    if (client->fd >= 0) close(client->fd);
    client->fd = -1;
}

/* Sends the request of the client's target; false when the socket took less than all of it. */
static int send_request(struct client *client) {
    char request[4096];
    int size = snprintf(request, sizeof request, "GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n%s\r\n",
                        targets[client->target], port, per_request ? "Connection: close\r\n" : "");
    return send(client->fd, request, size, MSG_NOSIGNAL) == size;
}

/* Sends the client's next request (on a new connection when asked or when none is open); false when no
 * target is left. */
static int start_request(struct client *client) {
    if (next_target >= target_count) {
        client->target = -1;
        drop_connection(client);
        return 0;
    }
    client->target = next_target++;
    client->received = 0;
    client->began_ns = now_ns();
    if (client->fd < 0) {
        client->fd = open_connection();
        watch(client, EPOLL_CTL_ADD);
    }
    if (!send_request(client)) {
        if (errno != EAGAIN && errno != ENOTCONN) return -1;
        /* The connect is still under way: the request goes out once it is writable. */
        struct epoll_event event = {.events = EPOLLOUT, .data.ptr = client};
        epoll_ctl(epoll_fd, EPOLL_CTL_MOD, client->fd, &event);
    }
    return 1;
}

static void finish_request(struct client *client, int status) {
    statuses[client->target] = status;
    latencies_us[client->target] = (now_ns() - client->began_ns) / 1000;
    finished++;
    if (per_request || !status) drop_connection(client);
    while (start_request(client) < 0) {
        /* A send that failed outright: the service closed the connection; that request got no answer. */
        statuses[client->target] = 0;
        latencies_us[client->target] = (now_ns() - client->began_ns) / 1000;
        finished++;
        drop_connection(client);
    }
}

/* The status of a complete answer in the client's bytes, or 0 while it is incomplete. */
static int complete_status(struct client *client) {
    client->answer[client->received] = 0;
    char *end = strstr(client->answer, "\r\n\r\n");
    if (!end) return 0;
    long length = 0;
    for (char *field = strstr(client->answer, "\r\n"); field && field < end; field = strstr(field + 2, "\r\n"))
        if (!strncasecmp(field + 2, "Content-Length:", 15)) length = strtol(field + 17, NULL, 10);
    if ((size_t)(end + 4 - client->answer) + length > client->received) return 0;
    return atoi(client->answer + 9);
}

static void on_ready(struct client *client, unsigned events) {
    if (events & EPOLLOUT) {
        /* The deferred request of a connection that has just completed. */
        watch(client, EPOLL_CTL_MOD);
        if (!send_request(client)) finish_request(client, 0);
        return;
    }
    ssize_t got = recv(client->fd, client->answer + client->received, ANSWER_BYTES - 1 - client->received, 0);
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {
        finish_request(client, 0);
        return;
    }
    client->received += got;
    int status = complete_status(client);
    if (status) finish_request(client, status);
    else if (client->received >= ANSWER_BYTES - 1) finish_request(client, 0);
}

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: loadgen PORT CLIENTS TARGETS RESULTS [keep-alive|per-request]\n");
        return 2;
    }
    port = atoi(argv[1]);
    int client_count = atoi(argv[2]);
    per_request = argc > 5 && !strcmp(argv[5], "per-request");
    read_targets(argv[3]);
    statuses = calloc(target_count, sizeof *statuses);
    latencies_us = calloc(target_count, sizeof *latencies_us);
    epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd < 0) fail("epoll_create1");

    /* 1. Every client starts its first request. */
    struct client *clients = calloc(client_count, sizeof *clients);
    for (int i = 0; i < client_count; i++) {
        clients[i].fd = -1;
        if (start_request(&clients[i]) < 0) finish_request(&clients[i], 0);
    }
    /* 2. Answers read as they come; each finished client starts its next request. */
    struct epoll_event events[256];
    while (finished < target_count) {
        int ready = epoll_wait(epoll_fd, events, 256, 30000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            fprintf(stderr, "loadgen: no answer for 30 s, %ld of %ld finished\n", finished, target_count);
            break;
        }
        for (int i = 0; i < ready; i++) on_ready(events[i].data.ptr, events[i].events);
    }
    /* 3. The results in the targets' order. */
    FILE *results = fopen(argv[4], "w");
    if (!results) fail(argv[4]);
    for (long i = 0; i < target_count; i++) fprintf(results, "%d %lld\n", statuses[i], latencies_us[i]);
    fclose(results);
    return 0;
}
